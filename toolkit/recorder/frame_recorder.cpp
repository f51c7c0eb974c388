#include <toolkit/recorder/frame_recorder.h>
#include <toolkit/recorder/write_bmp.h>

#include <toolkit/graphics/bmp.h>
#include <toolkit/graphics/row_loops.h>

#include <foundation/log/fatal.h>
#include <foundation/path/path_macros.h>
#include <foundation/stream/file_stream.h>
#include <foundation/text/number.h>

#include <atomic>
#include <cstdlib>

namespace {

// The recorder whose archive a fatal error closes.
std::atomic<FrameRecorder*> s_hooked { nullptr };

} // namespace

void FrameRecorder::close_hooked_archive()
{
    if (FrameRecorder* recorder = s_hooked.exchange(nullptr))
        recorder->m_recorder.close();
}

std::unique_ptr<FrameRecorder> FrameRecorder::switch_on()
{
    FileStream marker(marker_path, FileMode::Read);
    if (!marker.is_open())
        return nullptr;
    std::unique_ptr<PixelBuffer> picture = read_bmp(marker);
    if (!picture)
        return nullptr;
    return std::make_unique<FrameRecorder>(std::move(picture), u"/Temp/" + expand_path(u"%app_name%.zip"));
}

FrameRecorder::FrameRecorder(std::unique_ptr<PixelBuffer> stylus_picture, std::u16string const& archive_path)
    : m_recorder(archive_path)
    , m_stylus_picture(std::move(stylus_picture))
{
    m_stylus_natural_size = m_stylus_picture ? m_stylus_picture->height : 0;
    m_stylus_grow_size = int(m_stylus_natural_size * 3 * 0.5);
    m_last_pen_event.down = false;
}

FrameRecorder::~FrameRecorder() { clear_fatal_error_hook(); }

int FrameRecorder::pen_time(DWORD message_time) { return int(message_time * 0.16); }

void FrameRecorder::on_pen_press(PenEvent const& event)
{
    m_last_pen_event = event;
    m_stylus_target = m_stylus_grow_size;
}

void FrameRecorder::on_pen_move(int x, int y)
{
    m_last_pen_event.x = x;
    m_last_pen_event.y = y;
}

void FrameRecorder::on_pen_lift(int x, int y)
{
    on_pen_move(x, y);
    m_last_pen_event.down = false;
    m_stylus_target = 0;
}

void FrameRecorder::record_frame(PixelBuffer& back_buffer)
{
    if (m_last_pen_event.down)
        draw_stylus(back_buffer);
    m_recorder.add_file(frame_file_name(m_frame_counter));
    write_bmp(back_buffer, m_recorder);
    ++m_frame_counter;
}

void FrameRecorder::draw_stylus(PixelBuffer& back_buffer)
{
    int const side = m_stylus_size;
    int const distance = m_stylus_target - m_stylus_size;
    if (std::abs(distance) < stylus_step)
        m_stylus_size = m_stylus_target;
    else
        m_stylus_size += distance > 0 ? stylus_step : -stylus_step;

    if (m_stylus_picture) {
        int const natural = m_stylus_natural_size;
        stretch_blit_rect(back_buffer, m_last_pen_event.x - side / 2, m_last_pen_event.y - side / 2, side, side,
            *m_stylus_picture, 0, 0, natural, natural, 0, 0, back_buffer.width, back_buffer.height, m_stylus_span_op);
    }

    if (m_stylus_size >= m_stylus_grow_size)
        m_stylus_target = m_stylus_natural_size;
    if (m_stylus_size < 0)
        m_stylus_size = 0;
}

void FrameRecorder::set_fatal_error_hook()
{
    s_hooked.store(this);
    ::set_fatal_error_hook(close_hooked_archive);
}

void FrameRecorder::clear_fatal_error_hook()
{
    FrameRecorder* mine = this;
    if (!s_hooked.compare_exchange_strong(mine, nullptr))
        return;
    if (fatal_error_hook() == close_hooked_archive)
        ::set_fatal_error_hook(nullptr);
}

std::u16string frame_file_name(int counter)
{
    std::u16string digits = format_int(counter);
    if (digits.size() < 5)
        digits.insert(0, 5 - digits.size(), u'0');
    return digits + u".bmp";
}
