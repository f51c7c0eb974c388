// A pen flick for the list benchmarks.
#pragma once

#include <toolkit/controls/vlist_element.h>
#include <toolkit/shell/input_events.h>

namespace bench {

// A pen flick up the list whose release velocity is 2,000 px/s; `time` moves on past it.
inline void flick(VListElement& list, int& time)
{
    PenEvent event;
    event.x = 240;
    event.y = 400;
    event.time = time;
    event.down = true;
    list.on_pointer(event);
    for (int i = 0; i < 5; ++i) {
        event.time += 10;
        event.y -= 20;
        list.on_pointer_move(event);
    }
    event.down = false;
    list.on_pointer(event);
    time = event.time + 1000;
}

} // namespace bench
