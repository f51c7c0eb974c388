#include "input_events.h"

#include "key_codes.h"

KeyEvent key_event_from_message(WPARAM virtual_key, LPARAM flags, bool down)
{
    KeyEvent event;
    event.key = key_code_from_virtual_key(virtual_key);
    event.down = down;
    event.first = !down || (std::uint32_t(flags) & (1u << 30)) == 0;
    return event;
}

PenEvent pen_event_from_message(LPARAM position, int time, bool down, bool cancelled)
{
    PenEvent event;
    auto bits = std::uint32_t(position);
    event.x = std::int16_t(std::uint16_t(bits & 0xFFFF));
    event.y = std::int16_t(std::uint16_t(bits >> 16));
    event.time = time;
    event.down = down;
    event.cancelled = cancelled;
    return event;
}
