#include "plot/testing.h"

void plot_testing::reset_all() {
    reset_canvas();
    reset_polygon();
    reset_view();
    reset_text();
    reset_timer();
}
