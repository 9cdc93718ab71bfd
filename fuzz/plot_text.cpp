// Bitmap-font text on a small guarded canvas: font files of any size and
// content, any scale, opacity, position and character code, strings and
// integers. After every call the guard bytes must be intact.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/guarded_canvas.h"
#include "fuzz/input.h"
#include "fuzz/targets.h"
#include "plot/canvas.h"
#include "plot/text.h"

namespace {

constexpr int kMaxCalls = 16;                          // per input
constexpr const char* kFontFile = "fuzz-font.fon";     // in the working directory
constexpr const char* kMissingFont = "fuzz-none.fon";  // never created
constexpr std::size_t kMaxFontBytes = 3 * 8192;
constexpr int kMaxStringLength = 40;

// A scale from the range that draws something on a small canvas, or any int.
int any_scale(FuzzInput& in) {
    const std::uint8_t kind = fuzz_byte(in);
    if (kind < 200) return fuzz_small(in, -2, 12);
    return fuzz_int32(in);
}

// Writes a font file of a length taken from the input (0 to 3 x 8192 bytes)
// with content from the input, zeros past its end, and loads it.
const char* load_font_from_input(FuzzInput& in) {
    const std::size_t length = (fuzz_byte(in) * 256u + fuzz_byte(in)) % (kMaxFontBytes + 1);
    std::vector<std::uint8_t> content(length);
    fuzz_bytes(in, content.data(), length);
    std::FILE* file = std::fopen(kFontFile, "wb");
    if (file == nullptr) return nullptr;  // nothing to test without a file
    const bool written = std::fwrite(content.data(), 1, length, file) == length;
    if (std::fclose(file) != 0 || !written) return nullptr;
    if (kovText_LoadFont(kFontFile) != 1) return "a readable font file was not loaded";
    return nullptr;
}

}  // namespace

const char* check_plot_text(const std::uint8_t* data, std::size_t size) {
    FuzzInput in{data, size};
    test_support::GuardedCanvas canvas;
    test_support::open_guarded_canvas(canvas, fuzz_small(in, 0, 33), fuzz_small(in, 0, 33));
    for (int call = 0; call < kMaxCalls && !fuzz_empty(in); ++call) {
        switch (fuzz_byte(in) % 8) {
            case 0:
                if (const char* failure = load_font_from_input(in)) return failure;
                break;
            case 1:
                if (kovText_LoadFont(kMissingFont) != 0) return "a missing font file was loaded";
                break;
            case 2: kovText_SetScale(any_scale(in)); break;
            case 3: {
                kovText_SetOpaque(fuzz_byte(in) < 200 ? fuzz_small(in, 0, 3) : fuzz_int32(in));
                kovText_SetColor(fuzz_int32(in));
                kovText_SetBackgroundColor(fuzz_int32(in));
                kov2D_SetPenSize(fuzz_pen_size(in));
                break;
            }
            case 4: {
                const int x = fuzz_coordinate(in);
                const int y = fuzz_coordinate(in);
                kovText_DrawChar(x, y, static_cast<char>(fuzz_byte(in)));
                break;
            }
            case 5: {
                const int x = fuzz_coordinate(in);
                const int y = fuzz_coordinate(in);
                kovText_DrawInteger(x, y, fuzz_int32(in));
                break;
            }
            default: {
                const int x = fuzz_coordinate(in);
                const int y = fuzz_coordinate(in);
                std::string text;
                const int length = fuzz_small(in, 0, kMaxStringLength + 1);
                for (int i = 0; i < length; ++i) {
                    const char c = static_cast<char>(fuzz_byte(in));
                    text.push_back(c == '\0' ? 'A' : c);
                }
                kovText_DrawString(x, y, text.c_str());
                break;
            }
        }
        if (!canvas.guards_intact()) return "text wrote outside the canvas buffer";
    }
    return nullptr;
}
