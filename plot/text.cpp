#include "plot/text.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "plot/internal.h"
#include "plot/testing.h"

namespace {

constexpr int kGlyphSide = 8;                                      // font pixels per row and column
constexpr int kGlyphCount = 128;                                   // codes 0-127
constexpr int kFontBytes = kGlyphCount * kGlyphSide * kGlyphSide;  // 8192

struct TextState {
    Color foreground = 0;
    Color background = 0;
    int scale = 1;
    int opaque = 1;
    unsigned char glyphs[kFontBytes] = {};  // glyph g at g x 64, row-major, 1 = ink
};
TextState text;  // the one set of text settings and glyphs

}  // namespace

void plot_testing::reset_text() { text = {}; }

int kovText_LoadFont(const char* fileName) {
    std::FILE* file = std::fopen(fileName, "rb");
    if (file == nullptr) return 0;
    // One block read; a short file leaves the rest of the table as it was.
    const std::size_t got = std::fread(text.glyphs, 1, sizeof text.glyphs, file);
    (void)got;  // the amount read is not examined
    std::fclose(file);
    return 1;
}

void kovText_SetColor(Color color) { text.foreground = color; }

void kovText_SetBackgroundColor(Color color) { text.background = color; }

void kovText_SetScale(int scale) { text.scale = scale; }

void kovText_SetOpaque(int opaque) { text.opaque = opaque; }

void kovText_DrawChar(int x, int y, char code) {
    // The code as a signed 8-bit value: 128-255 come out negative and have no
    // glyph in the table, so they are skipped rather than read before it.
    const int g = static_cast<signed char>(code);
    if (g < 0) return;
    const std::int64_t s = text.scale;
    const std::int64_t cell = s * kGlyphSide;  // canvas pixels per side of the character cell
    if (cell <= 0) return;
    const unsigned char* glyph = text.glyphs + g * kGlyphSide * kGlyphSide;
    // Cell pixels off the canvas would be refused one by one, so only the part
    // of the cell on the canvas is walked, in 64 bits: a cell near the int
    // range's ends or of a huge scale costs no more than the canvas.
    const Canvas& canvas = plot_internal::canvas();
    const std::int64_t firstRow = std::max<std::int64_t>(0, -std::int64_t{y});
    const std::int64_t lastRow = std::min<std::int64_t>(cell, canvas.height - std::int64_t{y}) - 1;
    const std::int64_t firstColumn = std::max<std::int64_t>(0, -std::int64_t{x});
    const std::int64_t lastColumn =
        std::min<std::int64_t>(cell, canvas.width - std::int64_t{x}) - 1;
    for (std::int64_t i = firstRow; i <= lastRow; ++i) {
        const unsigned char* row = glyph + (i / s) * kGlyphSide;
        for (std::int64_t j = firstColumn; j <= lastColumn; ++j) {
            if (row[j / s] == 1) {  // only the byte value 1 is ink
                kov2D_SetColor(text.foreground);
                kov2D_PlotPixel(static_cast<int>(x + j), static_cast<int>(y + i));
            } else if (text.opaque == 1) {
                kov2D_SetColor(text.background);
                kov2D_PlotPixel(static_cast<int>(x + j), static_cast<int>(y + i));
            }
        }
    }
    // Walking the whole cell would leave the pen in the colour chosen for its
    // last pixel that chose one: the last font pixel when opaque, otherwise
    // the foreground if the glyph has any ink.
    const unsigned char* const last = glyph + kGlyphSide * kGlyphSide - 1;
    if (text.opaque == 1) {
        kov2D_SetColor(*last == 1 ? text.foreground : text.background);
    } else if (std::find(glyph, last + 1, 1) != last + 1) {
        kov2D_SetColor(text.foreground);
    }
}

void kovText_DrawString(int x, int y, const char* string) {
    const std::int64_t advance = std::int64_t{text.scale} * kGlyphSide;
    for (int i = 0; string[i] != '\0'; ++i) {
        const std::int64_t left = x + advance * i;
        // A cell that starts beyond the int range lies off every canvas, and
        // so do all cells after it.
        if (left > INT_MAX || left < INT_MIN) break;
        kovText_DrawChar(static_cast<int>(left), y, string[i]);
    }
}

void kovText_DrawInteger(int x, int y, int value) {
    char digits[16];  // "-2147483648" and the terminator fit
    std::snprintf(digits, sizeof digits, "%d", value);
    kovText_DrawString(x, y, digits);
}
