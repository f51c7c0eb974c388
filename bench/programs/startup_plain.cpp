// The plain program of the startup_warm benchmark: the reads and the one present a start to the
// chat list needs, with no toolkit, MAPI or POOM. It reads the cache file and the skin's files
// whole, the four SMS folders' entry ids, the contacts' numbers and the last messages of the
// visible chats with SQLite, fills the screen's rows into a GDI buffer and copies it to its
// window once. It decodes no picture, lays out no text and builds no element tree.
#include <device/entry.h>
#include <device/files.h>
#include <device/gdi.h>
#include <device/modules.h>
#include <device/display.h>
#include <device/window.h>
#include <device/control.h>
#include <device/pim.h>

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int visible_rows = 7;
constexpr int row_height = 92;
// The contact properties that hold numbers: mobile, home and business.
constexpr char const* number_props = "SELECT oid, value FROM props WHERE prop IN (?1, ?2, ?3)";

std::size_t read_whole(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.size();
}

std::string host(char16_t const* phone_path) { return device::host_path(phone_path); }

std::size_t read_store(std::size_t& rows)
{
    sqlite3* db = nullptr;
    std::size_t bytes = 0;
    if (sqlite3_open_v2(host(u"\\system\\messages.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return 0;
    sqlite3_stmt* folders = nullptr;
    sqlite3_prepare_v2(db, "SELECT f.id FROM folders f JOIN stores s ON s.id = f.store "
                           "WHERE s.kind = 'sms' AND f.role BETWEEN 1 AND 4 ORDER BY f.role", -1, &folders, nullptr);
    while (sqlite3_step(folders) == SQLITE_ROW)
        bytes += std::size_t(sqlite3_column_int64(folders, 0) & 1) + 8, ++rows;
    sqlite3_finalize(folders);
    // The newest messages stand for the visible chats' last ones: each with its property rows.
    sqlite3_stmt* last = nullptr;
    sqlite3_prepare_v2(db, "SELECT p.tag, p.value FROM messages m LEFT JOIN props p ON p.message = m.id "
                           "WHERE m.id IN (SELECT id FROM messages ORDER BY submitted DESC LIMIT ?1)", -1, &last, nullptr);
    sqlite3_bind_int(last, 1, visible_rows);
    while (sqlite3_step(last) == SQLITE_ROW)
        bytes += std::size_t(sqlite3_column_bytes(last, 1)), ++rows;
    sqlite3_finalize(last);
    sqlite3_close(db);
    return bytes;
}

std::size_t read_contacts(std::size_t& rows)
{
    sqlite3* db = nullptr;
    std::size_t bytes = 0;
    if (sqlite3_open_v2(host(u"\\system\\contacts.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return 0;
    sqlite3_stmt* numbers = nullptr;
    sqlite3_prepare_v2(db, number_props, -1, &numbers, nullptr);
    sqlite3_bind_int64(numbers, 1, PIMPR_MOBILE_TELEPHONE_NUMBER);
    sqlite3_bind_int64(numbers, 2, PIMPR_HOME_TELEPHONE_NUMBER);
    sqlite3_bind_int64(numbers, 3, PIMPR_BUSINESS_TELEPHONE_NUMBER);
    while (sqlite3_step(numbers) == SQLITE_ROW)
        bytes += std::size_t(sqlite3_column_bytes(numbers, 1)), ++rows;
    sqlite3_finalize(numbers);
    sqlite3_close(db);
    return bytes;
}

std::size_t read_skin()
{
    std::size_t bytes = 0;
    std::string const folder = host(u"\\Program Files\\Quor\\Parvela\\skins\\bin");
    std::error_code error;
    for (auto const& entry : std::filesystem::directory_iterator(folder, error)) {
        std::string const name = entry.path().filename().string();
        if (name.rfind("night", 0) != 0)
            bytes += read_whole(entry.path().string());
    }
    return bytes;
}

LRESULT procedure(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcW(window, message, w, l);
}

} // namespace

int WinMain(HINSTANCE, HINSTANCE, LPWSTR command_line, int)
{
    std::size_t rows = 0;
    std::size_t bytes = read_whole(host(u"\\Program Files\\Quor\\Parvela\\cache"));
    bytes += read_store(rows) + read_contacts(rows) + read_skin();

    WNDCLASSW window_class {};
    window_class.lpfnWndProc = procedure;
    window_class.lpszClassName = u"StartupPlain";
    if (!RegisterClassW(&window_class))
        return 1;
    HDC screen = GetDC(nullptr);
    int const width = GetDeviceCaps(screen, HORZRES), height = GetDeviceCaps(screen, VERTRES);
    ReleaseDC(nullptr, screen);
    HWND window = CreateWindowExW(0, u"StartupPlain", u"Startup plain", WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
        GetModuleHandleW(nullptr), nullptr);
    auto buffer = create_gdi_pixel_buffer(width, height);
    if (!window || !buffer)
        return 1;
    // The rows as bands of two shades, a separator line under each.
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint16_t*>(reinterpret_cast<std::uint8_t*>(buffer->pixels) + y * buffer->pitch);
        std::uint16_t const shade = (y % row_height == row_height - 1) ? 0x8410 : ((y / row_height) % 2 ? 0xffff : 0xf79e);
        for (int x = 0; x < width; ++x)
            row[x] = std::uint16_t(shade ^ ((bytes + rows) & 1));
    }
    HDC dc = GetDC(window);
    BitBlt(dc, 0, 0, width, height, buffer->dc(), 0, 0, SRCCOPY);
    ReleaseDC(window, dc);
    // "hold" keeps it running until it is closed, so that its memory can be read.
    if (command_line && std::u16string(command_line).find(u"hold") != std::u16string::npos) {
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0)
            DispatchMessageW(&message);
        return 0;
    }
    DestroyWindow(window);
    return 0;
}

int main(int argc, char** argv) { return device::run_win_main(argc, argv, WinMain); }
