// The plain program of the startup_warm benchmark: the work of a start to the chat list, written
// as a phone program without toolkit, MAPI or POOM would do it. It parses the cache file (the
// chats in list order with their messages' folders and entry ids), reads the four SMS folders'
// row ids and compares them with the cached ones, reads the contacts' names and numbers and the
// last message of each visible chat with SQLite, reads the skins and decodes the default skin's
// pictures, opens the skin's fonts, and draws the screen the program shows (the title bar, the
// visible rows with their icons and texts laid out and drawn by GDI, the bar with its two
// buttons) into one buffer, which it copies to its window once.
#include <device/control.h>
#include <device/display.h>
#include <device/entry.h>
#include <device/files.h>
#include <device/gdi.h>
#include <device/mapi.h>
#include <device/modules.h>
#include <device/pim.h>
#include <device/time.h>
#include <device/window.h>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

std::u16string const program_folder = u"\\Program Files\\Quor\\Parvela\\";
// The design is 240 pixels wide; the screen draws it larger by a whole factor.
constexpr int design_width = 240;
constexpr int title_height = 24, bar_height = 36, row_height = 46;

// ---- Files ----

class File {
public:
    explicit File(std::u16string const& path)
        : m_handle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr))
    {
    }
    ~File()
    {
        if (is_open())
            CloseHandle(m_handle);
    }
    File(File const&) = delete;
    File& operator=(File const&) = delete;

    bool is_open() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

// The whole file; empty when it cannot be read.
std::vector<std::uint8_t> read_file(std::u16string const& path)
{
    std::vector<std::uint8_t> bytes;
    File file(path);
    DWORD const size = file.is_open() ? GetFileSize(file.get(), nullptr) : 0xFFFFFFFF;
    if (size == 0xFFFFFFFF)
        return bytes;
    bytes.resize(size);
    DWORD read = 0;
    if (!ReadFile(file.get(), bytes.data(), size, &read, nullptr))
        read = 0;
    bytes.resize(read);
    return bytes;
}

std::u16string utf16(std::uint8_t const* bytes, std::size_t units)
{
    std::u16string text(units, u'\0');
    for (std::size_t i = 0; i < units; ++i)
        text[i] = char16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return text;
}

// ---- The cache file: a version, then for each chat its name, number, unread count and its
// messages (folder and entry id) ----

struct CachedMessage {
    int folder;
    std::int64_t id; // the message's row, the last 8 bytes of its entry id
};

struct CachedChat {
    std::u16string name;
    std::u16string number;
    int unread = 0;
    std::vector<CachedMessage> messages;
};

class CacheReader {
public:
    explicit CacheReader(std::vector<std::uint8_t> const& bytes)
        : m_bytes(bytes)
    {
    }

    bool read_int(int n, int& value)
    {
        if (m_bytes.size() - m_at < std::size_t(n))
            return false;
        std::uint32_t bits = 0;
        for (int i = 0; i < n; ++i)
            bits |= std::uint32_t(m_bytes[m_at + std::size_t(i)]) << (8 * i);
        if (n < 4 && (bits >> (8 * n - 1)) & 1)
            bits |= ~std::uint32_t(0) << (8 * n);
        m_at += std::size_t(n);
        value = int(bits);
        return true;
    }
    // A length in one byte, or after a negative byte in that many bytes; then UTF-16 units.
    bool read_text(std::u16string& text)
    {
        int length = 0;
        if (!read_int(1, length) || (length < 0 && !read_int(-length, length)) || length < 0
            || m_bytes.size() - m_at < 2 * std::size_t(length))
            return false;
        text = utf16(m_bytes.data() + m_at, std::size_t(length));
        m_at += 2 * std::size_t(length);
        return true;
    }
    bool read_message(CachedMessage& message)
    {
        int length = 0;
        if (!read_int(2, message.folder) || !read_int(2, length) || length < 8 || m_bytes.size() - m_at < std::size_t(length))
            return false;
        std::uint64_t id = 0;
        for (std::size_t i = m_at + std::size_t(length) - 8; i < m_at + std::size_t(length); ++i)
            id = id << 8 | m_bytes[i];
        message.id = std::int64_t(id);
        m_at += std::size_t(length);
        return true;
    }
    bool done() const { return m_at == m_bytes.size(); }

private:
    std::vector<std::uint8_t> const& m_bytes;
    std::size_t m_at = 0;
};

std::vector<CachedChat> read_cache()
{
    std::vector<std::uint8_t> const bytes = read_file(program_folder + u"cache");
    std::vector<CachedChat> chats;
    CacheReader in(bytes);
    int version = 0;
    if (!in.read_int(4, version))
        return chats;
    while (!in.done()) {
        CachedChat chat;
        int count = 0;
        if (!in.read_text(chat.name) || !in.read_text(chat.number) || !in.read_int(4, chat.unread) || !in.read_int(4, count)
            || count < 0)
            break;
        chat.messages.resize(std::size_t(count));
        bool whole = true;
        for (CachedMessage& message : chat.messages)
            whole = whole && in.read_message(message);
        if (!whole)
            break;
        chats.push_back(std::move(chat));
    }
    return chats;
}

// ---- SQLite ----

struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// One of the phone's databases, system/NAME beside its file system.
Database open_database(char const* name)
{
    sqlite3* db = nullptr;
    std::string const path = device::root() + "/system/" + name;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return Database(db);
}

Statement prepare(Database const& db, char const* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (!db || sqlite3_prepare_v2(db.get(), sql, -1, &statement, nullptr) != SQLITE_OK)
        return nullptr;
    return Statement(statement);
}

std::u16string text_column(sqlite3_stmt* statement, int column)
{
    auto const* bytes = static_cast<std::uint8_t const*>(sqlite3_column_blob(statement, column));
    return bytes ? utf16(bytes, std::size_t(sqlite3_column_bytes(statement, column)) / 2) : std::u16string();
}

// The four SMS folders' row ids against the cached messages: the rows the cache lacks.
std::vector<std::int64_t> new_messages(Database const& db, std::vector<CachedChat> const& chats)
{
    std::array<std::vector<std::int64_t>, 4> cached;
    for (CachedChat const& chat : chats) {
        for (CachedMessage const& message : chat.messages) {
            if (message.folder >= 0 && message.folder < 4)
                cached[std::size_t(message.folder)].push_back(message.id);
        }
    }
    Statement folders = prepare(db, "SELECT f.id FROM folders f JOIN stores s ON s.id = f.store "
                                    "WHERE s.kind = 'sms' AND f.role BETWEEN 1 AND 4 ORDER BY f.role");
    Statement ids = prepare(db, "SELECT id FROM messages WHERE folder = ?1 ORDER BY id");
    std::vector<std::int64_t> fresh;
    if (!folders || !ids)
        return fresh;
    for (std::size_t folder = 0; folder < 4 && sqlite3_step(folders.get()) == SQLITE_ROW; ++folder) {
        std::vector<std::int64_t> rows;
        sqlite3_bind_int64(ids.get(), 1, sqlite3_column_int64(folders.get(), 0));
        while (sqlite3_step(ids.get()) == SQLITE_ROW)
            rows.push_back(sqlite3_column_int64(ids.get(), 0));
        sqlite3_reset(ids.get());
        std::vector<std::int64_t>& held = cached[folder];
        std::sort(held.begin(), held.end());
        for (std::int64_t row : rows) {
            if (!std::binary_search(held.begin(), held.end(), row))
                fresh.push_back(row);
        }
    }
    return fresh;
}

struct MessageText {
    std::u16string body;
    FILETIME time {};
};

// A message's properties and recipients, as opening it reads them.
MessageText read_message(sqlite3_stmt* props, sqlite3_stmt* recipients, std::int64_t id)
{
    MessageText last;
    sqlite3_bind_int64(props, 1, id);
    while (sqlite3_step(props) == SQLITE_ROW) {
        auto const tag = ULONG(sqlite3_column_int64(props, 0));
        if (tag == PR_SUBJECT)
            last.body = text_column(props, 1);
        else if (tag == PR_MESSAGE_DELIVERY_TIME) {
            auto const ticks = std::uint64_t(sqlite3_column_int64(props, 1));
            last.time = FILETIME { DWORD(ticks), DWORD(ticks >> 32) };
        }
    }
    sqlite3_reset(props);
    sqlite3_bind_int64(recipients, 1, id);
    while (sqlite3_step(recipients) == SQLITE_ROW)
        text_column(recipients, 1);
    sqlite3_reset(recipients);
    return last;
}

struct NumberOwner {
    std::u16string name; // last name first, else the company
    char16_t kind; // the number's kind, as its first letter: m(obile), h(ome), b(usiness), ...
};

char16_t kind_letter(CEPROPID prop)
{
    switch (prop) {
    case PIMPR_MOBILE_TELEPHONE_NUMBER:
        return u'm';
    case PIMPR_HOME_TELEPHONE_NUMBER:
    case PIMPR_HOME2_TELEPHONE_NUMBER:
        return u'h';
    case PIMPR_CAR_TELEPHONE_NUMBER:
        return u'c';
    case PIMPR_RADIO_TELEPHONE_NUMBER:
        return u'r';
    case PIMPR_BUSINESS_TELEPHONE_NUMBER:
    case PIMPR_BUSINESS2_TELEPHONE_NUMBER:
    case PIMPR_COMPANY_TELEPHONE_NUMBER:
    case PIMPR_ASSISTANT_TELEPHONE_NUMBER:
        return u'b';
    default:
        return 0;
    }
}

// Each number a contact holds, to its contact's name and the number's kind.
std::unordered_map<std::u16string, NumberOwner> read_contacts()
{
    std::unordered_map<std::u16string, NumberOwner> owners;
    Database db = open_database("contacts.db");
    Statement props = prepare(db, "SELECT oid, prop, value FROM props WHERE prop IN "
                                  "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15) ORDER BY oid");
    if (!props)
        return owners;
    CEPROPID const wanted[] = { PIMPR_FIRST_NAME, PIMPR_LAST_NAME, PIMPR_COMPANY_NAME, PIMPR_MOBILE_TELEPHONE_NUMBER,
        PIMPR_BUSINESS_TELEPHONE_NUMBER, PIMPR_BUSINESS2_TELEPHONE_NUMBER, PIMPR_HOME_TELEPHONE_NUMBER,
        PIMPR_HOME2_TELEPHONE_NUMBER, PIMPR_CAR_TELEPHONE_NUMBER, PIMPR_RADIO_TELEPHONE_NUMBER,
        PIMPR_COMPANY_TELEPHONE_NUMBER, PIMPR_ASSISTANT_TELEPHONE_NUMBER, PIMPR_BUSINESS_FAX_NUMBER,
        PIMPR_HOME_FAX_NUMBER, PIMPR_PAGER_NUMBER };
    for (int i = 0; i < int(std::size(wanted)); ++i)
        sqlite3_bind_int64(props.get(), i + 1, wanted[i]);
    std::int64_t contact = -1;
    std::u16string first, last, company;
    std::vector<std::pair<std::u16string, char16_t>> numbers;
    auto finish = [&] {
        std::u16string name = last.empty() ? first : first.empty() ? last : last + u" " + first;
        if (name.empty())
            name = company;
        for (auto& [number, kind] : numbers)
            owners.emplace(std::move(number), NumberOwner { name, kind });
        first.clear(), last.clear(), company.clear(), numbers.clear();
    };
    while (sqlite3_step(props.get()) == SQLITE_ROW) {
        if (sqlite3_column_int64(props.get(), 0) != contact) {
            finish();
            contact = sqlite3_column_int64(props.get(), 0);
        }
        auto const prop = CEPROPID(sqlite3_column_int64(props.get(), 1));
        if (prop == PIMPR_FIRST_NAME)
            first = text_column(props.get(), 2);
        else if (prop == PIMPR_LAST_NAME)
            last = text_column(props.get(), 2);
        else if (prop == PIMPR_COMPANY_NAME)
            company = text_column(props.get(), 2);
        else
            numbers.emplace_back(text_column(props.get(), 2), kind_letter(prop));
    }
    finish();
    return owners;
}

// ---- Pictures: 16-bit BMP files, RGB565 words as stored ----

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint16_t> pixels;
    std::uint16_t at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

std::uint32_t le(std::vector<std::uint8_t> const& bytes, std::size_t at, int n)
{
    std::uint32_t value = 0;
    for (int i = n; i-- > 0;)
        value = value << 8 | bytes[at + std::size_t(i)];
    return value;
}

Picture decode_bmp(std::vector<std::uint8_t> const& bytes)
{
    Picture picture;
    if (bytes.size() < 54 || le(bytes, 28, 2) != 16)
        return picture;
    std::size_t const offset = le(bytes, 10, 4);
    auto const width = std::int32_t(le(bytes, 18, 4)), stored_height = std::int32_t(le(bytes, 22, 4));
    int const height = stored_height < 0 ? -stored_height : stored_height;
    std::size_t const stride = (std::size_t(width) * 2 + 3) & ~std::size_t(3);
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096 || offset > bytes.size()
        || (bytes.size() - offset) / stride < std::size_t(height))
        return picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        std::size_t const row = offset + stride * std::size_t(stored_height < 0 ? y : height - 1 - y);
        for (int x = 0; x < width; ++x)
            picture.pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]
                = std::uint16_t(bytes[row + 2 * std::size_t(x)] | bytes[row + 2 * std::size_t(x) + 1] << 8);
    }
    return picture;
}

// The skins' files: both skins read whole, the default skin's pictures decoded, by name.
std::unordered_map<std::u16string, Picture> read_skin()
{
    std::unordered_map<std::u16string, Picture> pictures;
    std::u16string const folder = program_folder + u"skins\\bin\\";
    for (char16_t const* skin : { u"splash.skin", u"default.skin" })
        read_file(folder + skin);
    WIN32_FIND_DATAW found {};
    HANDLE find = FindFirstFileW((folder + u"*.bmp").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return pictures;
    do {
        std::u16string const name = found.cFileName;
        if (name.rfind(u"night_", 0) != 0)
            pictures[name.substr(0, name.size() - 4)] = decode_bmp(read_file(folder + name));
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return pictures;
}

// ---- Fonts: the default skin's, as "points bold italic underline" of Tahoma ----

struct FontStyle {
    int points;
    bool bold, italic, underline;
};
FontStyle const skin_fonts[] = { { 7, true, false, false }, { 8, false, false, false }, { 8, true, false, false },
    { 9, false, false, false }, { 9, true, false, false }, { 10, false, false, false }, { 10, true, false, false },
    { 10, false, true, false }, { 10, false, false, true }, { 11, true, false, false }, { 16, true, false, false },
    { 18, true, false, false }, { 30, true, false, false } };

class Font {
public:
    Font(FontStyle const& style, int scale)
    {
        LOGFONTW font {};
        font.lfHeight = -(style.points * scale * 96) / 72;
        font.lfWeight = style.bold ? FW_BOLD : FW_NORMAL;
        font.lfItalic = style.italic;
        font.lfUnderline = style.underline;
        font.lfCharSet = DEFAULT_CHARSET;
        font.lfQuality = CLEARTYPE_QUALITY;
        std::u16string const face = u"Tahoma";
        std::copy(face.begin(), face.end(), font.lfFaceName);
        m_font = CreateFontIndirectW(&font);
        HDC screen = GetDC(nullptr);
        HGDIOBJ previous = SelectObject(screen, m_font);
        TEXTMETRICW metrics {};
        GetTextMetricsW(screen, &metrics);
        SelectObject(screen, previous);
        ReleaseDC(nullptr, screen);
    }
    ~Font() { DeleteObject(m_font); }
    Font(Font const&) = delete;
    Font& operator=(Font const&) = delete;

    HFONT get() const { return m_font; }

private:
    HFONT m_font;
};

Font const& font_of(std::vector<std::unique_ptr<Font>> const& fonts, int points, bool bold)
{
    for (std::size_t i = 0; i < std::size(skin_fonts); ++i) {
        if (skin_fonts[i].points == points && skin_fonts[i].bold == bold && !skin_fonts[i].italic && !skin_fonts[i].underline)
            return *fonts[i];
    }
    return *fonts.front();
}

// ---- Drawing into the screen's buffer ----

constexpr std::uint16_t rgb565(std::uint32_t rgb)
{
    return std::uint16_t((rgb >> 8 & 0xF800) | (rgb >> 5 & 0x07E0) | (rgb >> 3 & 0x001F));
}

COLORREF colorref(std::uint32_t rgb) { return RGB(BYTE(rgb >> 16), BYTE(rgb >> 8), BYTE(rgb)); }

class Canvas {
public:
    Canvas(GdiPixelBuffer& buffer, int scale)
        : m_buffer(buffer)
        , m_scale(scale)
    {
        SetBkMode(buffer.dc(), TRANSPARENT);
    }

    int scale() const { return m_scale; }
    std::uint16_t* row(int y) const
    {
        return reinterpret_cast<std::uint16_t*>(reinterpret_cast<std::uint8_t*>(m_buffer.pixels) + y * m_buffer.pitch);
    }

    void fill(int x, int y, int width, int height, std::uint32_t rgb)
    {
        std::uint16_t const pixel = rgb565(rgb);
        clip(x, y, width, height);
        for (int j = y; j < y + height; ++j)
            std::fill(row(j) + x, row(j) + x + width, pixel);
    }
    // The picture stretched over the box, each pixel blended by the mask's where one is given.
    void picture(Picture const& source, Picture const* mask, int x, int y, int width, int height)
    {
        if (source.width == 0 || width <= 0 || height <= 0)
            return;
        int const left = x, top = y, full_width = width, full_height = height;
        clip(x, y, width, height);
        for (int j = y; j < y + height; ++j) {
            int const sy = (j - top) * source.height / full_height;
            std::uint16_t* to = row(j);
            for (int i = x; i < x + width; ++i) {
                int const sx = (i - left) * source.width / full_width;
                std::uint16_t const pixel = source.at(sx, sy);
                if (!mask)
                    to[i] = pixel;
                else if (sx < mask->width && sy < mask->height)
                    to[i] = blend(to[i], pixel, mask->at(sx, sy) & 0x1F);
            }
        }
    }
    // One line in the box, clipped to it.
    void text(std::u16string_view text, Font const& font, std::uint32_t rgb, RECT box, UINT align)
    {
        HDC dc = m_buffer.dc();
        SelectObject(dc, font.get());
        SetTextColor(dc, colorref(rgb));
        DrawTextW(dc, text.data(), int(text.size()), &box, DT_SINGLELINE | DT_NOPREFIX | align);
    }
    // The words of a message body that fit the box's width, measured, then drawn.
    void body(std::u16string const& text, Font const& font, std::uint32_t rgb, RECT box)
    {
        HDC dc = m_buffer.dc();
        SelectObject(dc, font.get());
        std::vector<int> extents(text.size());
        int fit = 0;
        SIZE size {};
        GetTextExtentExPointW(dc, text.c_str(), int(text.size()), box.right - box.left, &fit, extents.data(), &size);
        std::size_t shown = std::min(std::size_t(std::max(fit, 0)), text.size());
        if (shown < text.size() && text[shown] != u' ') {
            std::size_t const space = text.rfind(u' ', shown);
            shown = space == std::u16string::npos ? shown : space;
        }
        this->text(std::u16string_view(text).substr(0, shown), font, rgb, box, DT_LEFT | DT_VCENTER);
    }

private:
    static std::uint16_t blend(std::uint16_t under, std::uint16_t over, int alpha)
    {
        auto mix = [&](int shift, int bits) {
            int const mask = (1 << bits) - 1;
            int const a = under >> shift & mask, b = over >> shift & mask;
            return (a + (b - a) * alpha / 31) << shift;
        };
        return std::uint16_t(mix(11, 5) | mix(5, 6) | mix(0, 5));
    }
    void clip(int& x, int& y, int& width, int& height) const
    {
        int const right = std::min(x + width, m_buffer.width), bottom = std::min(y + height, m_buffer.height);
        x = std::max(x, 0), y = std::max(y, 0);
        width = std::max(right - x, 0), height = std::max(bottom - y, 0);
    }

    GdiPixelBuffer& m_buffer;
    int m_scale;
};

struct Row {
    std::u16string title;
    std::u16string kind;
    std::u16string day;
    std::u16string body;
    int unread = 0;
};

// Whether the locale's short date puts the month before the day.
bool month_first()
{
    SYSTEMTIME sample {};
    sample.wYear = 2000, sample.wMonth = 11, sample.wDay = 22;
    char16_t text[32] = {};
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &sample, nullptr, text, 32);
    std::u16string const date = text;
    return date.find(u"11") < date.find(u"22");
}

// The day and month of the time, in the phone's local time.
std::u16string day_text(FILETIME const& time, bool month_first)
{
    FILETIME local {};
    SYSTEMTIME date {};
    char16_t text[32] = {};
    if (!FileTimeToLocalFileTime(&time, &local) || !FileTimeToSystemTime(&local, &date)
        || !GetDateFormatW(LOCALE_USER_DEFAULT, 0, &date, month_first ? u"MM.dd" : u"dd.MM", text, 32))
        return {};
    return text;
}

class Screen {
public:
    Screen(Canvas& canvas, std::unordered_map<std::u16string, Picture> const& pictures,
        std::vector<std::unique_ptr<Font>> const& fonts)
        : m_canvas(canvas)
        , m_pictures(pictures)
        , m_fonts(fonts)
        , m_scale(canvas.scale())
    {
    }

    void title_bar(int width)
    {
        int const s = m_scale;
        m_canvas.picture(picture(u"titlebar"), nullptr, 0, 0, width, title_height * s);
        m_canvas.text(u"Parvela", font_of(m_fonts, 11, true), 0xFFFFFF, RECT { 6 * s, 0, width, title_height * s },
            DT_LEFT | DT_VCENTER);
    }
    void row(Row const& row, int top, int width)
    {
        int const s = m_scale;
        Font const& title = font_of(m_fonts, 10, true);
        Font const& small = font_of(m_fonts, 8, false);
        Font const& body = font_of(m_fonts, 9, false);
        m_canvas.fill(0, top, width, row_height * s, 0xFFFFFF);
        m_canvas.fill(38 * s, top + (row_height - 1) * s, width - 38 * s, s, 0xE1E4E8);
        m_canvas.picture(picture(row.unread > 0 ? u"chat_unread" : u"chat_read"), &picture(u"chat_mask"), 9 * s,
            top + 6 * s, 20 * s, 20 * s);
        m_canvas.text(row.kind, font_of(m_fonts, 8, true), 0x9AA0A8,
            RECT { 9 * s, top + 27 * s, 29 * s, top + 41 * s }, DT_CENTER | DT_VCENTER);
        m_canvas.text(row.title, title, 0x40464F, RECT { 38 * s, top + 4 * s, width - 84 * s, top + 22 * s },
            DT_LEFT | DT_VCENTER);
        m_canvas.text(row.day, small, 0x9AA0A8, RECT { width - 84 * s, top + 5 * s, width - 8 * s, top + 21 * s },
            DT_RIGHT | DT_VCENTER);
        m_canvas.body(row.body, body, 0x6B727C, RECT { 38 * s, top + 23 * s, width - 44 * s, top + 41 * s });
        if (row.unread > 0)
            m_canvas.text(u"(" + to_text(row.unread) + u")", font_of(m_fonts, 9, true), 0x2A6FDB,
                RECT { width - 44 * s, top + 23 * s, width - 8 * s, top + 41 * s }, DT_RIGHT | DT_VCENTER);
    }
    void bar(int width, int height)
    {
        int const s = m_scale;
        int const top = height - bar_height * s;
        m_canvas.fill(0, top, width, bar_height * s, 0xECEEF1);
        m_canvas.fill(0, top, width, s, 0xC8CCD2);
        button(u"new", u"New", 0, top);
        button(u"menu", u"Menu", width - 120 * s, top);
    }

private:
    static std::u16string to_text(int value)
    {
        std::string const digits = std::to_string(value);
        return std::u16string(digits.begin(), digits.end());
    }
    Picture const& picture(std::u16string const& name) const
    {
        static Picture const none;
        auto found = m_pictures.find(name);
        return found == m_pictures.end() ? none : found->second;
    }
    void button(std::u16string const& icon, std::u16string const& label, int left, int top)
    {
        int const s = m_scale;
        m_canvas.picture(picture(icon), &picture(icon + u"_mask"), left + 10 * s, top + 8 * s, 20 * s, 20 * s);
        m_canvas.text(label, font_of(m_fonts, 10, true), 0x2A6FDB,
            RECT { left + 34 * s, top, left + 120 * s, top + bar_height * s }, DT_LEFT | DT_VCENTER);
    }

    Canvas& m_canvas;
    std::unordered_map<std::u16string, Picture> const& m_pictures;
    std::vector<std::unique_ptr<Font>> const& m_fonts;
    int const m_scale;
};

// The first visible chats' rows: the chats' last messages, with their contacts' names and the
// numbers' kinds. Without the store (a database that cannot be read) the list shows no rows.
std::vector<Row> read_rows(std::vector<CachedChat> const& chats, std::size_t visible_rows)
{
    std::vector<Row> rows;
    Database messages = open_database("messages.db");
    std::unordered_map<std::u16string, NumberOwner> const owners = read_contacts();
    bool const month_before_day = month_first();
    Statement props = prepare(messages, "SELECT tag, value FROM props WHERE message = ?1");
    Statement recipients = prepare(messages, "SELECT tag, value FROM recipients WHERE message = ?1 ORDER BY position, seq");
    if (!props || !recipients)
        return rows;
    // Messages that came after the cache was written would be read and sorted in; a warm start
    // finds none.
    for (std::int64_t id : new_messages(messages, chats))
        read_message(props.get(), recipients.get(), id);
    for (std::size_t i = 0; i < chats.size() && i < visible_rows; ++i) {
        if (chats[i].messages.empty())
            continue;
        MessageText const last = read_message(props.get(), recipients.get(), chats[i].messages.back().id);
        Row row { chats[i].name.empty() ? chats[i].number : chats[i].name, {}, day_text(last.time, month_before_day),
            last.body, chats[i].unread };
        auto const owner = owners.find(chats[i].number);
        if (owner != owners.end()) {
            row.title = owner->second.name;
            if (owner->second.kind)
                row.kind = std::u16string(1, owner->second.kind);
        }
        rows.push_back(std::move(row));
    }
    return rows;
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
    HDC screen = GetDC(nullptr);
    int const width = GetDeviceCaps(screen, HORZRES), height = GetDeviceCaps(screen, VERTRES);
    ReleaseDC(nullptr, screen);
    int const scale = std::max(1, width / design_width);
    int const list_top = title_height * scale, list_bottom = height - bar_height * scale;
    auto const visible_rows = std::size_t(std::max(0, (list_bottom - list_top + row_height * scale - 1) / (row_height * scale)));

    std::vector<Row> const rows = read_rows(read_cache(), visible_rows);
    std::unordered_map<std::u16string, Picture> const pictures = read_skin();
    std::vector<std::unique_ptr<Font>> fonts;
    for (FontStyle const& style : skin_fonts)
        fonts.push_back(std::make_unique<Font>(style, scale));

    WNDCLASSW window_class {};
    window_class.lpfnWndProc = procedure;
    window_class.lpszClassName = u"StartupPlain";
    if (!RegisterClassW(&window_class))
        return 1;
    HWND window = CreateWindowExW(0, u"StartupPlain", u"Startup plain", WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
        GetModuleHandleW(nullptr), nullptr);
    auto buffer = create_gdi_pixel_buffer(width, height);
    if (!window || !buffer)
        return 1;
    Canvas canvas(*buffer, scale);
    Screen drawn(canvas, pictures, fonts);
    drawn.title_bar(width);
    canvas.fill(0, list_top, width, list_bottom - list_top, 0xFFFFFF);
    for (std::size_t i = 0; i < rows.size(); ++i)
        drawn.row(rows[i], list_top + int(i) * row_height * scale, width);
    drawn.bar(width, height);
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
