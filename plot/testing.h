#pragma once

// Test hooks into the plotting component's private state. Included by tests only.

#include "plot/canvas.h"
#include "plot/view.h"

namespace plot_testing {

// The canvas as it stands, and a reset to the program-start state (the row
// table is released).
const Canvas& canvas();
void reset_canvas();

// Makes the next kovMemory_Calloc request fail as if memory had run out.
void fail_next_calloc();

// Empties the polygon vertex list, and reads how many vertices it holds.
void reset_polygon();
int polygon_vertex_count();

// Frame timer: back to its program-start state, on the steady clock.
void reset_timer();

// Replaces the timer's counter with a stand-in until reset_timer: its rate in
// ticks per second (0: no counter, so kovTimer_Start fails) and its current
// reading in ticks. Call again to move the clock.
void set_timer_clock(double ticksPerSecond, double now);

// The 3D view as it stands, and a reset to the program-start state.
const ViewState& view();
void reset_view();

// Text: settings back to their start values and every glyph empty.
void reset_text();

// Every component back to its program-start state: canvas, polygon, view,
// text and timer.
void reset_all();

}  // namespace plot_testing
