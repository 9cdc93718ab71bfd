#include "figure/type.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace kov::figure {

struct Typeface::Library {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The size the face is set to, 0 before the first. Setting a TrueType
    // face's size, even to the one it has, makes the next glyph run the
    // font's size program again, so the size is set only when it changes.
    int pixelSize = 0;
    bool set_size(int size) {
        if (size == pixelSize) return true;
        pixelSize = 0;
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0) return false;
        pixelSize = size;
        return true;
    }
    ~Library() {
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }
};

std::unique_ptr<Typeface> Typeface::Open(const std::string& file) {
    std::unique_ptr<Typeface> typeface(new Typeface);
    typeface->library_ = std::make_unique<Library>();
    Library& l = *typeface->library_;
    if (FT_Init_FreeType(&l.library) != 0) return nullptr;
    if (FT_New_Face(l.library, file.c_str(), 0, &l.face) != 0) return nullptr;
    if (!FT_IS_SCALABLE(l.face)) return nullptr;
    return typeface;
}

std::string Typeface::Find(const std::string& family) {
    std::string file;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return file;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (pattern != nullptr) {
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        if (match != nullptr) {
            FcChar8* name = nullptr;
            FcBool scalable = FcFalse;
            if (FcPatternGetString(match, FC_FILE, 0, &name) == FcResultMatch &&
                FcPatternGetBool(match, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable)
                file = reinterpret_cast<const char*>(name);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    return file;
}

Typeface::~Typeface() = default;

Typeface::Size& Typeface::size_of(int size) {
    auto found = sizes_.find(size);
    if (found != sizes_.end()) return found->second;
    Size& s = sizes_[size];
    FT_Face face = library_->face;
    if (library_->set_size(size)) {
        s.ascender = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
        s.height =
            static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender + 63) >> 6);
    }
    return s;
}

namespace {

constexpr char32_t kMinus = 0x2212;

// Calls f with each code of the UTF-8 text that Typeface draws: bytes 0-126
// as themselves, the minus sign's three bytes as kMinus, any other byte as 0
// (no glyph).
template <class F>
void each_code(std::string_view text, F f) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, kMinusSign.size(), kMinusSign) == 0) {
            f(kMinus);
            i += kMinusSign.size() - 1;
            continue;
        }
        const unsigned char code = static_cast<unsigned char>(text[i]);
        f(code <= 126 ? char32_t{code} : char32_t{0});
    }
}

}  // namespace

const Typeface::Glyph& Typeface::glyph(Size& s, int size, char32_t code) {
    const bool minus = code == kMinus;
    Glyph& g = minus ? s.minus : s.glyphs[code < 128 ? code : 0];
    bool& loaded = minus ? s.minusLoaded : s.loaded[code < 128 ? code : 0];
    if (loaded) return g;
    loaded = true;
    FT_Face face = library_->face;
    if (!minus && (code < 32 || code > 126)) return g;
    // A face without the minus sign draws the hyphen in its place.
    const FT_ULong charcode = minus && FT_Get_Char_Index(face, kMinus) == 0 ? '-' : code;
    if (!library_->set_size(size)) return g;
    if (FT_Load_Char(face, charcode, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) return g;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return g;
    g.width = static_cast<int>(bitmap.width);
    g.rows = static_cast<int>(bitmap.rows);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    g.coverage.resize(static_cast<std::size_t>(g.width) * g.rows);
    for (int y = 0; y < g.rows; ++y) {
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        std::copy(row, row + g.width, g.coverage.begin() + static_cast<std::ptrdiff_t>(y) * g.width);
    }
    return g;
}

int Typeface::Width(std::string_view text, int size) {
    Size& s = size_of(size);
    int width = 0;
    each_code(text, [&](char32_t code) { width += glyph(s, size, code).advance; });
    return width;
}

int Typeface::Height(int size) { return size_of(size).height; }

int Typeface::Ascent(int size) { return size_of(size).ascender; }

std::string Typeface::Family() const {
    const char* name = library_->face->family_name;
    return name != nullptr ? std::string(name) : std::string();
}

void Typeface::Draw(kov::plot::Image& image, std::string_view text, int size, int left, int top,
                    kov::plot::Color color) {
    Size& s = size_of(size);
    const int baseline = top + s.ascender;
    const int cr = (color >> 16) & 0xFF, cg = (color >> 8) & 0xFF, cb = color & 0xFF;
    const kov::plot::Rect& clip = image.clip;
    int pen = left;
    each_code(text, [&](char32_t code) {
        const Glyph& g = glyph(s, size, code);
        for (int y = 0; y < g.rows; ++y) {
            const int py = baseline - g.top + y;
            if (py < clip.top || py > clip.bottom) continue;
            for (int x = 0; x < g.width; ++x) {
                const int px = pen + g.left + x;
                if (px < clip.left || px > clip.right) continue;
                const int a = g.coverage[static_cast<std::size_t>(y) * g.width + x];
                if (a == 0) continue;
                unsigned char* p = image.pixels.data() + kov::plot::pixel_offset(image, px, py);
                p[0] = static_cast<unsigned char>((p[0] * (255 - a) + cr * a + 127) / 255);
                p[1] = static_cast<unsigned char>((p[1] * (255 - a) + cg * a + 127) / 255);
                p[2] = static_cast<unsigned char>((p[2] * (255 - a) + cb * a + 127) / 255);
            }
        }
        pen += g.advance;
    });
}

namespace {

int bitmap_scale(int size) {
    return std::max(1, static_cast<int>(std::lround(size / static_cast<double>(kov::plot::kGlyphSide))));
}

// The text for the bitmap font: each minus sign as '-'.
std::string hyphenated(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, kMinusSign.size(), kMinusSign) == 0) {
            out += '-';
            i += kMinusSign.size() - 1;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

std::string WithMinusSigns(std::string_view number) {
    std::string out;
    out.reserve(number.size() + 4);
    for (char c : number) {
        if (c == '-')
            out += kMinusSign;
        else
            out += c;
    }
    return out;
}

int Lettering::Width(std::string_view text, int size) const {
    if (face != nullptr) return face->Width(text, size);
    return static_cast<int>(hyphenated(text).size()) * kov::plot::kGlyphSide * bitmap_scale(size);
}

int Lettering::Height(int size) const {
    if (face != nullptr) return face->Height(size);
    return kov::plot::kGlyphSide * bitmap_scale(size);
}

int Lettering::Ascent(int size) const {
    if (face != nullptr) return face->Ascent(size);
    return (kov::plot::kGlyphSide - 1) * bitmap_scale(size);  // the bitmap's baseline row
}

std::string Lettering::Family() const { return face != nullptr ? face->Family() : std::string(); }

void Lettering::Draw(kov::plot::Image& image, std::string_view text, int size, int left, int top,
                     kov::plot::Color color) const {
    if (face != nullptr) {
        face->Draw(image, text, size, left, top, color);
        return;
    }
    if (bitmap == nullptr) return;
    kov::plot::TextStyle style;
    style.foreground = color;
    style.opaque = false;
    style.scale = bitmap_scale(size);
    kov::plot::draw_text(image, *bitmap, style, left, top, hyphenated(text));
}

}  // namespace kov::figure
