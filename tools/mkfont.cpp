// mkfont: turns the glyph text data/font8x8.txt into the binary font file
// kovMSDOS.fon (8192 bytes: 128 glyphs x 8 rows x 8 columns, one byte per
// pixel, 1 = ink, glyph g at byte g x 64, row-major from the top-left).
//
//   mkfont <glyph text> <font file>
//
// The text holds blocks "glyph <code> <label>" followed by 8 rows of 8
// characters, '#' for ink and '.' for blank. Between blocks, empty lines and
// lines starting with '#' are comments. Codes not listed stay blank. Any other
// content is an error: the tool names the line and writes nothing.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kGlyphs = 128;
constexpr int kSide = 8;                             // pixels per row and rows per glyph
constexpr int kFontBytes = kGlyphs * kSide * kSide;  // 8192

int fail(const char* path, int line, const std::string& message) {
    std::fprintf(stderr, "mkfont: %s:%d: %s\n", path, line, message.c_str());
    return 1;
}

// Parses "glyph <code> ..." into *code; 0 when the line is not such a header.
int parse_header(const std::string& text, int* code) {
    if (text.rfind("glyph ", 0) != 0) return 0;
    const char* digits = text.c_str() + 6;
    char* end = nullptr;
    const long value = std::strtol(digits, &end, 10);
    if (end == digits || (*end != '\0' && *end != ' ')) return 0;
    if (value < 0 || value >= kGlyphs) return 0;
    *code = static_cast<int>(value);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkfont <glyph text> <font file>\n");
        return 2;
    }
    const char* source = argv[1];
    std::ifstream in(source);
    if (!in) {
        std::fprintf(stderr, "mkfont: cannot read %s\n", source);
        return 1;
    }

    std::vector<unsigned char> font(kFontBytes, 0);
    std::vector<int> seen(kGlyphs, 0);
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        if (text.empty() || text[0] == '#') continue;
        int code = 0;
        if (!parse_header(text, &code)) {
            return fail(source, line, "expected \"glyph <code 0-127> <label>\"");
        }
        if (seen[code]) return fail(source, line, "glyph " + std::to_string(code) + " repeated");
        seen[code] = 1;
        for (int row = 0; row < kSide; ++row) {
            if (!std::getline(in, text)) return fail(source, line, "glyph ends early");
            ++line;
            if (text.size() != kSide || text.find_first_not_of(".#") != std::string::npos) {
                return fail(source, line, "a glyph row is 8 characters of '#' and '.'");
            }
            for (int column = 0; column < kSide; ++column) {
                font[code * kSide * kSide + row * kSide + column] = text[column] == '#' ? 1 : 0;
            }
        }
    }

    const char* target = argv[2];
    std::FILE* out = std::fopen(target, "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "mkfont: cannot create %s\n", target);
        return 1;
    }
    const bool written = std::fwrite(font.data(), 1, font.size(), out) == font.size();
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "mkfont: cannot write %s\n", target);
        std::remove(target);
        return 1;
    }
    return 0;
}
