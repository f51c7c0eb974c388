// FrameRecorder: a run of the program recorded frame by frame. While it exists, every frame of
// the direct display goes as a 16-bit BMP (00000.bmp, 00001.bmp, ...) into one zip archive, with
// the marker picture drawn as a stylus where the pen is pressed. It is switched on by the marker
// picture "\Temp\QuorRecordPicture.bmp" when the window host starts, and lasts for the whole run.
//
// What the window host calls, main thread only:
//   construction, before the main window is made:
//                  recorder = FrameRecorder::switch_on(); when there is one,
//                  recorder->set_fatal_error_hook();
//   every frame:   at the start of the frame step, before the application's tick: when the
//                  display exists and its begin-frame succeeds, recorder->record_frame(its back
//                  buffer, unchanged since the last frame); the step is then
//                  FrameRecorder::frame_step, and after the paint the application is marked dirty
//                  so that every frame is painted;
//   pen messages:  the event time is FrameRecorder::pen_time(message time); a press goes to
//                  on_pen_press(event), a move to on_pen_move(x, y), a lift to on_pen_lift(x, y);
//   destruction:   recorder->clear_fatal_error_hook(), then the recorder is deleted, which writes
//                  the archive's directory.
#pragma once

#include <toolkit/graphics/span_ops.h>
#include <toolkit/recorder/zip_writer.h>
#include <toolkit/shell/input_events.h>

#include <memory>
#include <string>

class FrameRecorder {
public:
    // The marker picture, read as a 16-bit BMP.
    static constexpr char16_t const* marker_path = u"/Temp/QuorRecordPicture.bmp";
    // Every recorded frame advances animations by this many seconds, so the recording plays at
    // 25 frames a second however slowly the frames were made.
    static constexpr double frame_step = 0.04;
    // The stylus mark's side changes by this much per frame.
    static constexpr int stylus_step = 4;

    // A recorder into "\Temp\" + the program file's name + ".zip" when the marker picture is a
    // 16-bit BMP; none when it is missing or of another depth.
    static std::unique_ptr<FrameRecorder> switch_on();

    // A recorder into the archive at path (made or emptied now) with the picture as stylus mark.
    FrameRecorder(std::unique_ptr<PixelBuffer> stylus_picture, std::u16string const& archive_path);
    // Clears the fatal-error hook when it is this recorder's, then closes the archive.
    ~FrameRecorder();
    FrameRecorder(FrameRecorder const&) = delete;
    FrameRecorder& operator=(FrameRecorder const&) = delete;

    // The time a pen event carries while recording: (int)(message time × 0.16).
    static int pen_time(DWORD message_time);

    // The pen went down: the event is kept and the mark grows to one and a half times its size.
    void on_pen_press(PenEvent const& event);
    // The pen moved: the mark follows it.
    void on_pen_move(int x, int y);
    // The pen was lifted: the mark is no longer drawn.
    void on_pen_lift(int x, int y);

    // The recording step: the stylus mark is drawn into the back buffer (when the pen is down),
    // then the buffer is added to the archive as the next frame file. A frame whose entry or rows
    // cannot be written is left incomplete; the next frame takes the next number.
    void record_frame(PixelBuffer& back_buffer);

    // Makes a fatal error close the archive, so that a recording ended by one stays readable.
    // One recorder at a time can hold the process's hook.
    void set_fatal_error_hook();
    // Gives the hook back (when this recorder holds it).
    void clear_fatal_error_hook();

    int frame_counter() const { return m_frame_counter; }
    int stylus_size() const { return m_stylus_size; }
    int stylus_target() const { return m_stylus_target; }
    int stylus_natural_size() const { return m_stylus_natural_size; }
    int stylus_grow_size() const { return m_stylus_grow_size; }
    PenEvent const& last_pen_event() const { return m_last_pen_event; }

private:
    // The fatal-error hook: closes the entry and the archive of the hooked recorder.
    static void close_hooked_archive();
    void draw_stylus(PixelBuffer& back_buffer);

    ZipWriter m_recorder;
    int m_frame_counter { 0 };
    std::unique_ptr<PixelBuffer> m_stylus_picture;
    AlphaSpanOp m_stylus_span_op { 0 };
    int m_stylus_natural_size { 0 };
    int m_stylus_grow_size { 0 };
    int m_stylus_size { 0 };
    int m_stylus_target { 0 };
    PenEvent m_last_pen_event;
};

// The name of frame file number counter: at least five digits, "0"-padded, + ".bmp".
std::u16string frame_file_name(int counter);
