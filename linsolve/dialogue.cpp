#include "linsolve/dialogue.h"

#include <cstdio>

#include "console/console.h"
#include "linalg/gauss_jordan.h"

namespace {

// End of input at a prompt: finish the prompt's line and stop quietly.
int end_of_input() {
    std::fputs("\n", stdout);
    return 0;
}

}  // namespace

int linsolve_dialogue() {
    double a[LINSYS_DIM][LINSYS_DIM] = {};
    double b[LINSYS_DIM] = {};
    double x[LINSYS_DIM] = {};

    // A count above the table's size clears the screen and asks again from the
    // heading; a line without a number is asked again by the read itself.
    int n = 0;
    do {
        console_clear_screen();
        std::fputs("\nCan solve up to 20 Equations - 20 Unknowns\n", stdout);
        if (!console_read_int("\nEnter number of unknowns (max 20): ", &n)) return end_of_input();
    } while (n > LINSYS_DIM);

    // Row by row, each row followed by its right-hand side.
    char prompt[40];
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            std::snprintf(prompt, sizeof prompt, " Enter a[%d][%d]: ", i, j);
            if (!console_read_double(prompt, &a[i][j])) return end_of_input();
        }
        std::snprintf(prompt, sizeof prompt, " Enter b[%d]: ", i);
        if (!console_read_double(prompt, &b[i])) return end_of_input();
        x[i] = 0.0;
    }

    // n <= 0 asks nothing and prints nothing before the pause.
    if (n > 0) {
        if (gauss_jordan_invert(a, n)) {
            for (int m = 0; m < n; ++m) {
                for (int j = 0; j < n; ++j) x[m] = b[j] * a[m][j] + x[m];
            }
            for (int m = 0; m < n; ++m) std::printf("variable x[%d]= %lf\n", m, x[m]);
        } else {
            std::fputs("The matrix is singular: the system has no unique solution.\n", stdout);
        }
    }
    console_pause();
    return 0;
}
