#pragma once

// Type for figures: an outline font drawn through FreeType with anti-aliased
// edges, or the plotting core's 8 x 8 bitmap font scaled to the nearest whole
// size. Text is measured and drawn in pixels of the picture.

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plot/font.h"
#include "plot/image.h"

namespace kov::figure {

// An outline font file opened with FreeType. Not for use from several
// threads at once (its glyphs are rendered and kept on first use).
class Typeface {
public:
    // The face in the file (its first face); nullptr when FreeType cannot
    // open it as a font.
    static std::unique_ptr<Typeface> Open(const std::string& file);

    // The file fontconfig matches for the family ("DejaVu Sans"), or an
    // empty string when it has no outline font to offer.
    static std::string Find(const std::string& family);

    ~Typeface();
    Typeface(const Typeface&) = delete;
    Typeface& operator=(const Typeface&) = delete;

    // The advance of the text at size pixels to the em.
    int Width(std::string_view text, int size);
    // The line's height (ascender to descender) at size pixels to the em.
    int Height(int size);
    // The ascender at size pixels to the em: from the line's top to its baseline.
    int Ascent(int size);
    // The face's family name ("DejaVu Sans"); empty when the file names none.
    std::string Family() const;
    // The text with its line's top-left corner at (left, top), each glyph's
    // coverage blended over the picture in the colour. Text is UTF-8 of
    // codes 32-126 and the minus sign U+2212 (drawn as '-' when the face has
    // no glyph for it); other codes draw nothing.
    void Draw(kov::plot::Image& image, std::string_view text, int size, int left, int top,
              kov::plot::Color color);

private:
    struct Glyph {
        int width = 0, rows = 0, left = 0, top = 0, advance = 0;
        std::vector<unsigned char> coverage;
    };
    struct Size {
        int ascender = 0;
        int height = 0;
        std::array<Glyph, 128> glyphs;
        std::array<bool, 128> loaded{};
        Glyph minus;
        bool minusLoaded = false;
    };
    Typeface() = default;
    Size& size_of(int size);
    const Glyph& glyph(Size& s, int size, char32_t code);

    struct Library;
    std::unique_ptr<Library> library_;
    std::map<int, Size> sizes_;
};

// The minus sign U+2212 in UTF-8.
inline constexpr std::string_view kMinusSign = "\xE2\x88\x92";

// The number's text with each '-' written as the minus sign, which sets a
// negative value's sign as wide as a plus and level with the digits' middle.
std::string WithMinusSigns(std::string_view number);

// How a figure letters its text: through the outline face when there is one,
// otherwise the bitmap font scaled to the nearest whole size (at least 1),
// which draws the minus sign U+2212 as '-'.
struct Lettering {
    Typeface* face = nullptr;
    const kov::plot::Font* bitmap = nullptr;

    int Width(std::string_view text, int size) const;
    int Height(int size) const;
    int Ascent(int size) const;
    // The outline face's family name; empty for the bitmap font.
    std::string Family() const;
    void Draw(kov::plot::Image& image, std::string_view text, int size, int left, int top,
              kov::plot::Color color) const;
};

}  // namespace kov::figure
