#include "figure/svg.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "figure/figure.h"
#include "plot/raster.h"
#include "tests/figure/figure_grid.h"
#include "tests/support/png_reading.h"

namespace {

namespace fs = std::filesystem;
using kov::figure::FigureData;
using kov::figure::FigureStyle;
using kov::figure::Lettering;
using kov::figure::Typeface;
using figure_test::grid;
using figure_test::Grid;
using figure_test::Picture;

// f on n x n points over [-5, 5] x [-5, 5], the box's z range the values'.
Grid square(int n, const std::function<double(double, double)>& f) {
    return grid(n, -5, 5, -5, 5, f);
}

double wave(double x, double y) { return std::sin(x) * std::cos(y); }

// The outline face the figures letter in by default.
std::shared_ptr<Typeface> dejavu() {
    static const std::shared_ptr<Typeface> face = Typeface::Open(Typeface::Find("DejaVu Sans"));
    return face;
}

std::string svg_of(const Grid& g, const FigureStyle& style, int width, int height,
                   const Lettering& type) {
    kov::figure::SvgSheet sheet(width, height, type);
    const auto layout = kov::figure::LayoutFigure(g.data(), style, sheet.Frame());
    if (!layout) return std::string();
    kov::figure::DrawFigure(sheet, type, g.data(), style, *layout);
    return sheet.Finish();
}

// The document parsed by libxml2; nullptr (and the parser's complaints in
// *errors) when it is not well-formed XML.
struct XmlDocument {
    xmlDocPtr doc = nullptr;
    ~XmlDocument() { xmlFreeDoc(doc); }
};

void collect_error(void* context, const char* format, ...) {
    static_cast<std::string*>(context)->append(format);
}

void parse(const std::string& text, XmlDocument& out, std::string* errors) {
    xmlSetGenericErrorFunc(errors, collect_error);
    out.doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "figure.svg", nullptr,
                            XML_PARSE_NONET);
    xmlSetGenericErrorFunc(nullptr, nullptr);
}

void texts_under(xmlNodePtr node, std::vector<std::string>& texts) {
    for (xmlNodePtr n = node; n != nullptr; n = n->next) {
        if (n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, BAD_CAST "text") == 0) {
            xmlChar* content = xmlNodeGetContent(n);
            texts.emplace_back(reinterpret_cast<const char*>(content));
            xmlFree(content);
        }
        texts_under(n->children, texts);
    }
}

TEST(EscapeXml, EntitiesForMarkupAndNothingXmlCannotHold) {
    struct Case {
        const char* text;
        const char* escaped;
    };
    const Case cases[] = {
        {"z = x < y & y > 0", "z = x &lt; y &amp; y &gt; 0"},
        {"\"quoted\" 'single'", "&quot;quoted&quot; 'single'"},
        {"T in \xC2\xB0" "C, \xE2\x88\x92" "1", "T in \xC2\xB0" "C, \xE2\x88\x92" "1"},
        {"a\xFF" "b\x01" "c\td", "abc\td"},                 // not UTF-8; a control character
        {"\xC0\xAF" "over" "\xE2\x88", "over"},             // an overlong '/'; a cut sequence
        {"\xED\xA0\x80" "s\xF4\x90\x80\x80", "s"},          // a surrogate; beyond U+10FFFF
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},           // four bytes, kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(kov::figure::EscapeXml(c.text), c.escaped);
    }
}

// A title and labels full of markup and broken bytes still give a document
// an XML parser takes, whose text reads as the title did.
TEST(SvgFigure, IsWellFormedWithAHostileTitle) {
    const auto face = dejavu();
    ASSERT_NE(face, nullptr) << "tools/install-deps.sh installs fonts-dejavu-core";
    const Lettering type{face.get(), nullptr};
    FigureStyle style;
    style.title = "<script>&\"it's\"</script>\xFF\x02 ]]> end";
    style.xLabel = "x & y";
    style.mesh = true;
    const std::string svg = svg_of(square(21, wave), style, 640, 480, type);
    ASSERT_FALSE(svg.empty());

    XmlDocument doc;
    std::string errors;
    parse(svg, doc, &errors);
    ASSERT_NE(doc.doc, nullptr) << errors;
    EXPECT_EQ(errors, "");
    const xmlNodePtr root = xmlDocGetRootElement(doc.doc);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(root->name)), "svg");
    for (const char* attribute : {"width", "height"}) {
        xmlChar* value = xmlGetProp(root, BAD_CAST attribute);
        ASSERT_NE(value, nullptr) << attribute;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(value)),
                  attribute[0] == 'w' ? "640" : "480");
        xmlFree(value);
    }
    std::vector<std::string> texts;
    texts_under(root, texts);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "<script>&\"it's\"</script> ]]> end"),
              texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "x & y"), texts.end());
    // The text is set in the face's own family.
    EXPECT_NE(svg.find("font-family:'" + face->Family() + "'"), std::string::npos);
}

// The 240 x 240 cells of a 241 x 241 grid at 1920 x 1080: every patch is in
// the document (two triangles a cell), and it stays under 10 MB.
TEST(SvgFigure, A241By241SurfaceStaysUnderTenMegabytes) {
    const Lettering type{dejavu().get(), nullptr};
    const std::string svg = svg_of(square(241, wave), FigureStyle{}, 1920, 1080, type);
    ASSERT_FALSE(svg.empty());
    EXPECT_LT(svg.size(), 10'000'000u);
    const auto closed = std::count(svg.begin(), svg.end(), 'z');
    EXPECT_GE(closed, 2 * 240 * 240);
    // No attribute repeats the drawing style of a patch.
    EXPECT_EQ(svg.find("stroke-width=\""), std::string::npos);
    EXPECT_EQ(svg.find("style=\""), std::string::npos);
}

// The share of pixels whose largest channel difference exceeds 48.
double differing_share(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    std::size_t differ = 0;
    for (std::size_t i = 0; i + 2 < a.size(); i += 3) {
        int most = 0;
        for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(a[i + c] - b[i + c]));
        if (most > 48) ++differ;
    }
    return static_cast<double>(differ) / static_cast<double>(a.size() / 3);
}

// Rendered back by rsvg-convert, the document shows the raster figure: few
// pixels differ by more than 48 in a channel (edges a pixel apart, text set
// by another renderer); a figure seen from elsewhere differs widely.
TEST(SvgFigure, RendersAsTheRasterFigure) {
    const std::string rsvg = KOV_RSVG_CONVERT;
    if (rsvg.empty()) GTEST_SKIP() << "rsvg-convert (Debian librsvg2-bin) is not installed";
    const Lettering type{dejavu().get(), nullptr};
    const Grid pole = square(61, [](double x, double y) { return 1.0 / (x * x + y * y + 0.01); });
    struct Case {
        const char* name;
        Grid g;
        FigureStyle style;
        double zLow, zHigh;  // the box's z range, when not the values'
        double rasterAzimuth;
        double mostShare, leastShare;
    };
    FigureStyle meshCut;
    meshCut.mesh = true;
    meshCut.colormap = kov::figure::Colormap::magma;
    FigureStyle flat;
    flat.shading = false;
    flat.smooth = false;
    flat.colormap = kov::figure::Colormap::gray;
    flat.aspect = kov::figure::Aspect::equal;
    flat.elevation = 60;
    const Case cases[] = {
        {"wave", square(101, wave), FigureStyle{}, 0, 0, 240, 0.03, 0},
        {"pole cut with mesh", pole, meshCut, 0, 2, 240, 0.03, 0},
        {"flat gray, equal aspect", square(31, wave), flat, 0, 0, 240, 0.03, 0},
        {"another view", square(101, wave), FigureStyle{}, 0, 0, 200, 1.0, 0.10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid g = c.g;
        if (c.zHigh > c.zLow) {
            g.zLow = c.zLow;
            g.zHigh = c.zHigh;
        }
        constexpr int kWidth = 640, kHeight = 480;
        const std::string svg = svg_of(g, c.style, kWidth, kHeight, type);
        ASSERT_FALSE(svg.empty());
        const fs::path folder = fs::path(testing::TempDir());
        const fs::path file = folder / "render.svg", png = folder / "render.png";
        std::ofstream(file, std::ios::binary) << svg;
        fs::remove(png);
        const std::string command =
            "'" + rsvg + "' -b white -o '" + png.string() + "' '" + file.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const test_support::DecodedPng rendered = test_support::decode_png(png);
        ASSERT_TRUE(rendered.ok) << rendered.message;
        ASSERT_EQ(rendered.width, kWidth);
        ASSERT_EQ(rendered.height, kHeight);

        Picture raster(kWidth, kHeight);
        FigureStyle rasterStyle = c.style;
        rasterStyle.azimuth = c.rasterAzimuth;
        const auto layout = kov::figure::LayoutFigure(g.data(), rasterStyle, raster.image);
        ASSERT_TRUE(layout);
        kov::figure::DrawFigure(raster.image, type, g.data(), rasterStyle, *layout);
        const double share = differing_share(raster.pixels, rendered.rgb);
        EXPECT_LE(share, c.mostShare);
        EXPECT_GE(share, c.leastShare);
    }
}

// The raster figure's pixels stay byte for byte what they are: the checksum
// of a figure with every part but the text's ink (a surface cut by its z
// range, mesh, box, ticks, colour bar, smoothed edges).
TEST(RasterFigure, PixelsKeepTheirChecksum) {
    const Grid pole = square(41, [](double x, double y) { return 1.0 / (x * x + y * y + 0.01); });
    Grid g = pole;
    g.zLow = 0;
    g.zHigh = 2;
    FigureStyle style;
    style.mesh = true;
    style.title = "pole";
    Picture p(480, 360);
    const kov::plot::Font font{};  // no ink: the text's boxes are placed, nothing drawn
    const auto layout = kov::figure::LayoutFigure(g.data(), style, p.image);
    ASSERT_TRUE(layout);
    kov::figure::DrawFigure(p.image, font, g.data(), style, *layout);
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a, 64 bits
    for (unsigned char byte : p.pixels) hash = (hash ^ byte) * 1099511628211ull;
    EXPECT_EQ(hash, 7224698376140159476ull);
}

}  // namespace
