#include "figure/svg.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "figure/contour.h"
#include "figure/figure.h"
#include "figure/map.h"
#include "figure/ticks.h"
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

// The document rendered by rsvg-convert on white, through name.svg and
// name.png in the temporary folder; not ok, with the reason, when it fails.
test_support::DecodedPng rendered_by_rsvg(const std::string& svg, const std::string& name) {
    const fs::path folder = fs::path(testing::TempDir());
    const fs::path file = folder / (name + ".svg"), png = folder / (name + ".png");
    std::ofstream(file, std::ios::binary) << svg;
    fs::remove(png);
    const std::string command = "'" + std::string(KOV_RSVG_CONVERT) + "' -b white -o '" +
                                png.string() + "' '" + file.string() + "'";
    if (std::system(command.c_str()) != 0) {
        test_support::DecodedPng failed;
        failed.message = command + " failed";
        return failed;
    }
    return test_support::decode_png(png);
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
        const test_support::DecodedPng rendered = rendered_by_rsvg(svg, "render");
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

// The map of the grid in the style as SVG, and its layout.
struct SvgMap {
    std::string svg;
    kov::figure::MapLayout layout;
};

SvgMap svg_map(const Grid& g, const FigureStyle& style, int width, int height,
               const Lettering& type) {
    kov::figure::SvgSheet sheet(width, height, type);
    const auto layout = kov::figure::LayoutMap(g.data(), style, type, sheet.Frame());
    if (!layout) return {};
    kov::figure::DrawMap(sheet, type, g.data(), style, *layout);
    return {sheet.Finish(), *layout};
}

// The bytes base64 stands for; empty when a character is not of its alphabet.
std::vector<unsigned char> from_base64(std::string_view text) {
    static const std::string kDigits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<unsigned char> out;
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        if (c == '=') break;
        const std::size_t d = kDigits.find(c);
        if (d == std::string::npos) return {};
        bits = bits << 6 | static_cast<unsigned>(d);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<unsigned char>(bits >> count));
        }
    }
    return out;
}

// The elements named name anywhere under node.
void elements_named(xmlNodePtr node, const char* name, std::vector<xmlNodePtr>& out) {
    for (xmlNodePtr n = node; n != nullptr; n = n->next) {
        if (n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, BAD_CAST name) == 0)
            out.push_back(n);
        elements_named(n->children, name, out);
    }
}

std::string attribute(xmlNodePtr node, const char* name) {
    xmlChar* value = xmlGetProp(node, BAD_CAST name);
    if (value == nullptr) return std::string();
    const std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

FigureStyle map_style() {
    FigureStyle style;
    style.map = true;
    style.title = "map";
    return style;
}

double cone(double x, double y) { return std::hypot(x, y); }

// The map's document parses; its colours are one image element holding a PNG
// of exactly the plot's pixels, equal to the raster map's there; the label
// gaps use that image again rather than holding another.
TEST(SvgMap, HoldsTheColoursOnceAsAPngOfThePlotsPixels) {
    const Lettering type{dejavu().get(), nullptr};
    const Grid g = square(41, wave);
    FigureStyle style = map_style();
    style.contours = kov::figure::ContourLevels(g.zLow, g.zHigh, 8);
    style.contourLabels = true;
    constexpr int kWidth = 640, kHeight = 480;
    const SvgMap map = svg_map(g, style, kWidth, kHeight, type);
    ASSERT_FALSE(map.svg.empty());
    XmlDocument doc;
    std::string errors;
    parse(map.svg, doc, &errors);
    ASSERT_NE(doc.doc, nullptr) << errors;
    EXPECT_EQ(errors, "");

    std::vector<xmlNodePtr> images, uses;
    elements_named(xmlDocGetRootElement(doc.doc), "image", images);
    elements_named(xmlDocGetRootElement(doc.doc), "use", uses);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_GE(uses.size(), 1u) << "no label gap laid from the image";
    for (xmlNodePtr use : uses) EXPECT_EQ(attribute(use, "href"), "#" + attribute(images[0], "id"));
    const kov::plot::Rect& plot = map.layout.plot;
    const int w = plot.right - plot.left + 1, h = plot.bottom - plot.top + 1;
    EXPECT_EQ(attribute(images[0], "x"), std::to_string(plot.left));
    EXPECT_EQ(attribute(images[0], "y"), std::to_string(plot.top));
    EXPECT_EQ(attribute(images[0], "width"), std::to_string(w));
    EXPECT_EQ(attribute(images[0], "height"), std::to_string(h));
    EXPECT_NE(attribute(images[0], "style").find("pixelated"), std::string::npos);

    const std::string href = attribute(images[0], "href");
    const std::string prefix = "data:image/png;base64,";
    ASSERT_EQ(href.substr(0, prefix.size()), prefix);
    const std::vector<unsigned char> png = from_base64(std::string_view(href).substr(prefix.size()));
    ASSERT_FALSE(png.empty());
    const fs::path file = fs::path(testing::TempDir()) / "map_colours.png";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    const test_support::DecodedPng colours = test_support::decode_png(file);
    ASSERT_TRUE(colours.ok) << colours.message;
    ASSERT_EQ(colours.width, w);
    ASSERT_EQ(colours.height, h);

    // The raster map without lines shows these colours in the plot.
    Picture raster(kWidth, kHeight);
    FigureStyle plain = style;
    plain.contours = {};
    plain.contourLabels = false;
    kov::figure::DrawMap(raster.image, type, g.data(), plain, map.layout);
    std::size_t differ = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* c = colours.rgb.data() + (static_cast<std::size_t>(y) * w + x) * 3;
            differ += raster.at(plot.left + x, plot.top + y) != (c[0] << 16 | c[1] << 8 | c[2]);
        }
    EXPECT_EQ(differ, 0u);
}

// Each contour line is a path of its own, through the line's exact points
// (not pixel centres) laid on the plot.
TEST(SvgMap, EachContourLineIsOnePathAtItsExactPoints) {
    const Lettering type{dejavu().get(), nullptr};
    Grid g = square(51, cone);
    FigureStyle style = map_style();
    style.contours = kov::figure::LabelledTicks({1.0, 2.5, 4.0, 6.0});
    const SvgMap map = svg_map(g, style, 600, 500, type);
    ASSERT_FALSE(map.svg.empty());
    XmlDocument doc;
    std::string errors;
    parse(map.svg, doc, &errors);
    ASSERT_NE(doc.doc, nullptr) << errors;
    std::vector<xmlNodePtr> paths, lines;
    elements_named(xmlDocGetRootElement(doc.doc), "path", paths);
    for (xmlNodePtr p : paths)
        if (!attribute(p, "clip-path").empty()) lines.push_back(p);

    const std::vector<kov::figure::Contour> set =
        kov::figure::ContourSet(g.xs, g.ys, g.z, style.contours.values);
    std::vector<kov::figure::ContourLine> expected;
    for (const auto& level : set)
        for (const auto& line : level.lines) expected.push_back(line);
    ASSERT_EQ(expected.size(), 7u);  // three circles, and radius 6 as four corner arcs
    ASSERT_EQ(lines.size(), expected.size());
    const kov::plot::Rect& plot = map.layout.plot;
    const double w = plot.right - plot.left + 1, h = plot.bottom - plot.top + 1;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        SCOPED_TRACE(k);
        const std::string d = attribute(lines[k], "d");
        double x = 0, y = 0;
        ASSERT_EQ(std::sscanf(d.c_str(), "M%lf %lf", &x, &y), 2) << d;
        // The pixel's square (x, y) .. (x + 1, y + 1): the plot's left edge at x0.
        const kov::figure::ContourPoint& p = expected[k].points.front();
        EXPECT_NEAR(x, plot.left + (p.x + 5.0) / 10.0 * w, 0.006);
        EXPECT_NEAR(y, plot.top + (5.0 - p.y) / 10.0 * h, 0.006);
        EXPECT_EQ(attribute(lines[k], "class"), "l");
    }
}

// Rendered back by rsvg-convert, the map's document shows the raster map:
// few pixels differ by more than 48 in a channel (the lines smoothed by
// another renderer, text set by it); a map in another colour map differs
// widely.
TEST(SvgMap, RendersAsTheRasterMap) {
    const std::string rsvg = KOV_RSVG_CONVERT;
    if (rsvg.empty()) GTEST_SKIP() << "rsvg-convert (Debian librsvg2-bin) is not installed";
    const Lettering type{dejavu().get(), nullptr};
    Grid holed = grid(61, -2, 2, -1.5, 1.5, [](double x, double y) {
        return std::fabs(x + 1) < 0.3 && std::fabs(y) < 0.3 ? NAN : std::sin(2 * x) * std::cos(3 * y);
    });
    struct Case {
        const char* name;
        Grid g;
        FigureStyle style;
        kov::figure::Colormap rasterMap;
        double mostShare, leastShare;
    };
    FigureStyle labelled = map_style();
    labelled.contours = kov::figure::ContourLevels(-1, 1, 10);
    labelled.contourLabels = true;
    FigureStyle equalGray = labelled;
    equalGray.aspect = kov::figure::Aspect::equal;
    equalGray.colormap = kov::figure::Colormap::gray;
    FigureStyle plain = map_style();
    const Case cases[] = {
        {"wave, labelled contours", square(101, wave), labelled, kov::figure::Colormap::viridis,
         0.03, 0},
        {"missing values, equal aspect, gray", holed, equalGray, kov::figure::Colormap::gray,
         0.03, 0},
        {"colours alone", square(31, cone), plain, kov::figure::Colormap::viridis, 0.03, 0},
        {"another colour map", square(101, wave), labelled, kov::figure::Colormap::magma, 1.0,
         0.10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        constexpr int kWidth = 640, kHeight = 480;
        const SvgMap map = svg_map(c.g, c.style, kWidth, kHeight, type);
        ASSERT_FALSE(map.svg.empty());
        const test_support::DecodedPng rendered = rendered_by_rsvg(map.svg, "map");
        ASSERT_TRUE(rendered.ok) << rendered.message;
        ASSERT_EQ(rendered.width, kWidth);
        ASSERT_EQ(rendered.height, kHeight);

        Picture raster(kWidth, kHeight);
        FigureStyle rasterStyle = c.style;
        rasterStyle.colormap = c.rasterMap;
        kov::figure::DrawMap(raster.image, type, c.g.data(), rasterStyle, map.layout);
        const double share = differing_share(raster.pixels, rendered.rgb);
        EXPECT_LE(share, c.mostShare);
        EXPECT_GE(share, c.leastShare);
    }
}

}  // namespace
