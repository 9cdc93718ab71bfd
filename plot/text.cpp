#include "plot/text.h"

#include <cstddef>
#include <cstdio>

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
    const int s = text.scale;
    const int cell = s * kGlyphSide;  // canvas pixels per side of the character cell
    if (cell <= 0) return;
    const unsigned char* glyph = text.glyphs + g * kGlyphSide * kGlyphSide;
    for (int i = 0; i < cell; ++i) {
        const unsigned char* row = glyph + (i / s) * kGlyphSide;
        for (int j = 0; j < cell; ++j) {
            if (row[j / s] == 1) {  // only the byte value 1 is ink
                kov2D_SetColor(text.foreground);
                kov2D_PlotPixel(x + j, y + i);
            } else if (text.opaque == 1) {
                kov2D_SetColor(text.background);
                kov2D_PlotPixel(x + j, y + i);
            }
        }
    }
}

void kovText_DrawString(int x, int y, const char* string) {
    for (int i = 0; string[i] != '\0'; ++i) {
        kovText_DrawChar(x + text.scale * kGlyphSide * i, y, string[i]);
    }
}

void kovText_DrawInteger(int x, int y, int value) {
    char digits[16];  // "-2147483648" and the terminator fit
    std::snprintf(digits, sizeof digits, "%d", value);
    kovText_DrawString(x, y, digits);
}
