#include "plot/canvas.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "plot/internal.h"
#include "plot/memory.h"
#include "plot/testing.h"

namespace {

struct CanvasState {
    Canvas canvas;
    int writableBytes = 0;  // imageBytes, or 0 while there is no buffer to write into
};
CanvasState state;  // the one canvas

void release_row_table() {
    if (state.canvas.rowOffsets != nullptr) kovMemory_Free(state.canvas.rowOffsets);
    state.canvas.rowOffsets = nullptr;
}

// One pixel in the pen colour: red, green, blue bytes from bits 16, 8 and 0.
inline void write_pixel(unsigned char* p, Color color) {
    p[0] = static_cast<unsigned char>((color >> 16) & 0xFF);
    p[1] = static_cast<unsigned char>((color >> 8) & 0xFF);
    p[2] = static_cast<unsigned char>(color & 0xFF);
}

// The pen colour's three bytes, red first, taken apart once for many pixels.
struct PenBytes {
    unsigned char red, green, blue;
};

inline PenBytes pen_bytes(Color color) {
    return {static_cast<unsigned char>((color >> 16) & 0xFF),
            static_cast<unsigned char>((color >> 8) & 0xFF),
            static_cast<unsigned char>(color & 0xFF)};
}

inline void put_pixel(unsigned char* p, PenBytes pen) {
    p[0] = pen.red;
    p[1] = pen.green;
    p[2] = pen.blue;
}

// Whether a whole pixel starting at this byte offset lies in the buffer. An
// offset that is not a pixel start may lie one or two bytes before the end:
// its three bytes would reach past the buffer, so it is refused.
inline bool pixel_fits(std::int64_t offset) {
    return offset >= 0 && offset + 3 <= state.writableBytes;
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {  // b > 0
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

std::int64_t ceil_div(std::int64_t a, std::int64_t b) { return -floor_div(-a, b); }

// Pixels k = first .. last (relative to the brush centre, in pixels) that fit
// in the buffer, in the pen colour.
void write_pixel_run(int offset, std::int64_t first, std::int64_t last) {
    const Canvas& c = state.canvas;
    first = std::max(first, ceil_div(-std::int64_t{offset}, 3));
    last = std::min(last, floor_div(state.writableBytes - 3 - std::int64_t{offset}, 3));
    for (std::int64_t k = first; k <= last; ++k) write_pixel(c.pixels + 3 * k + offset, c.penColor);
}

// The brush clipped against the whole buffer only, not against row edges: a
// column past the left edge lands at the right edge one row lower, and one past
// the right edge at the left edge one row higher. Brush row i covers the pixels
// width x i - halfWidth .. width x i + halfWidth from the centre; every pixel
// gets the same colour, so only the rows and columns that reach the buffer are
// walked, and rows that overlap or touch (width <= 2 halfWidth + 1) form one
// run. A brush of any size thus costs at most the buffer's pixels.
void plot_brush(int offset) {
    const Canvas& c = state.canvas;
    if (c.brushHalfWidth < 0 || c.brushHalfHeight < 0 || state.writableBytes < 3) return;
    const std::int64_t width = c.width;
    const std::int64_t halfWidth = c.brushHalfWidth;
    const std::int64_t halfHeight = c.brushHalfHeight;
    if (width <= 2 * halfWidth + 1) {
        write_pixel_run(offset, -width * halfHeight - halfWidth, width * halfHeight + halfWidth);
        return;
    }
    const std::int64_t lowest =
        ceil_div(-std::int64_t{offset}, 3);  // buffer's pixels from the centre
    const std::int64_t highest = floor_div(state.writableBytes - 3 - std::int64_t{offset}, 3);
    const std::int64_t firstRow = std::max(-halfHeight, ceil_div(lowest - halfWidth, width));
    const std::int64_t lastRow = std::min(halfHeight, floor_div(highest + halfWidth, width));
    for (std::int64_t i = firstRow; i <= lastRow; ++i) {
        write_pixel_run(offset, width * i - halfWidth, width * i + halfWidth);
    }
}

}  // namespace

const Canvas& plot_internal::canvas() { return state.canvas; }
const Canvas& plot_testing::canvas() { return state.canvas; }

void plot_testing::reset_canvas() {
    release_row_table();
    state = {};
}

int kov2D_InitializeCanvas(int width, int height, unsigned char* pixels) {
    Canvas& c = state.canvas;
    release_row_table();  // a later set-up never reads the earlier table again
    const std::int64_t bytes = std::int64_t{width} * height * 3;
    if (width < 0 || height < 0 || height > kCanvasMaxRows || bytes > INT_MAX) {
        plot_internal::say_format(plot_internal::MessageKind::failure,
                     "kov2D_InitializeCanvas: a canvas of %d x %d pixels is refused "
                     "(at most %d rows and %d bytes).\n",
                     width, height, kCanvasMaxRows, INT_MAX);
        c.pixels = nullptr;
        c.width = c.height = c.imageBytes = c.centerX = c.centerY = 0;
        state.writableBytes = 0;
        return 0;
    }
    c.pixels = pixels;
    c.width = width;
    c.height = height;
    c.bytesPerPixel = 3;
    c.imageBytes = static_cast<int>(bytes);
    c.centerX = width / 2;
    c.centerY = height / 2;
    state.writableBytes = pixels != nullptr ? c.imageBytes : 0;
    c.rowOffsets =
        static_cast<int*>(kovMemory_Calloc(kCanvasMaxRows * static_cast<int>(sizeof(int))));
    // Bottom-up buffer: row 0, the top of the picture, is the last row stored.
    for (int y = 0; y < height; ++y) c.rowOffsets[y] = (height - y - 1) * width;
    return c.imageBytes;
}

void kov2D_SetColor(Color color) { state.canvas.penColor = color; }

void kov2D_SetBackgroundColor(Color color) { state.canvas.backgroundColor = color; }

void kov2D_SetPenSize(int n) {
    state.canvas.brushHalfWidth = n;
    state.canvas.brushHalfHeight = n;
}

void kov2D_ClearCanvas() {
    // Plotting the brush at every pixel in turn leaves exactly every pixel in the
    // background colour whatever the brush size, so the pixels are written
    // directly; a negative brush plots nothing at all.
    const Canvas& c = state.canvas;
    if (c.brushHalfWidth < 0 || c.brushHalfHeight < 0 || state.writableBytes == 0) return;
    write_pixel(c.pixels, c.backgroundColor);
    const unsigned char* first = c.pixels;
    if (first[0] == first[1] && first[1] == first[2]) {  // white, black, grey: one byte value
        std::memset(c.pixels, first[0], static_cast<std::size_t>(state.writableBytes));
        return;
    }
    for (int o = 3; o + 2 < state.writableBytes; o += 3) {
        write_pixel(c.pixels + o, c.backgroundColor);
    }
}

int kov2D_PixelOffset(int x, int y) {
    const Canvas& c = state.canvas;
    return (c.rowOffsets[y] + x) * c.bytesPerPixel;
}

void kov2D_PlotAtOffset(int offset) {
    const Canvas& c = state.canvas;
    if ((c.brushHalfWidth | c.brushHalfHeight) == 0) {
        if (pixel_fits(offset)) write_pixel(c.pixels + offset, c.penColor);
        return;
    }
    plot_brush(offset);
}

void kov2D_PlotPixel(int x, int y) {
    const Canvas& c = state.canvas;
    if (x < 0 || x >= c.width || y < 0 || y >= c.height) return;
    kov2D_PlotAtOffset(kov2D_PixelOffset(x, y));
}

void plot_internal::plot_walk(int first, int n, int majorStride, int minorStride,
                              std::int64_t step) {
    const Canvas& c = state.canvas;
    // Pixel k lies at major + (accumulator >> 16) x minorStride, where major
    // moves by majorStride and the accumulator by step; 64 bits, so that no
    // intermediate offset can overflow.
    std::int64_t major = first;
    std::int64_t accumulator = 0;
    if ((c.brushHalfWidth | c.brushHalfHeight) != 0) {
        for (int k = 0; k <= n; ++k, major += majorStride, accumulator += step) {
            plot_brush(static_cast<int>(major + (accumulator >> 16) * minorStride));
        }
        return;
    }
    const PenBytes pen = pen_bytes(c.penColor);
    for (int k = 0; k <= n; ++k, major += majorStride, accumulator += step) {
        const std::int64_t offset = major + (accumulator >> 16) * minorStride;
        if (pixel_fits(offset)) put_pixel(c.pixels + offset, pen);
    }
}

void plot_internal::plot_row_spans(const RowSpan* spans, int count) {
    const Canvas& c = state.canvas;
    if ((c.brushHalfWidth | c.brushHalfHeight) != 0) {
        for (int k = 0; k < count; ++k) {
            for (int x = spans[k].left; x <= spans[k].right; ++x) {
                plot_brush(kov2D_PixelOffset(x, spans[k].y));
            }
        }
        return;
    }
    if (state.writableBytes == 0) return;
    // The one-pixel brush: every pixel of a span is inside the canvas, so the
    // pen's bytes go straight into the row.
    const PenBytes pen = pen_bytes(c.penColor);
    // All but a span's last pixel take one four-byte store whose fourth byte,
    // the next pixel's red, is written again with that pixel.
    const std::uint32_t word = std::uint32_t{pen.red} | std::uint32_t{pen.green} << 8 |
                               std::uint32_t{pen.blue} << 16 | std::uint32_t{pen.red} << 24;
    for (int k = 0; k < count; ++k) {
        const RowSpan& s = spans[k];
        unsigned char* p = c.pixels + kov2D_PixelOffset(s.left, s.y);
        for (int x = s.left; x < s.right; ++x, p += 3) std::memcpy(p, &word, 4);
        put_pixel(p, pen);
    }
}

int kov2D_SwapRedBlue(unsigned char* buffer) {
    const Canvas& c = state.canvas;
    for (int o = 0; o < c.imageBytes; o += c.bytesPerPixel) {
        const unsigned char red = buffer[o];
        buffer[o] = buffer[o + 2];
        buffer[o + 2] = red;
    }
    return 0;
}

int kov_Round(double x) { return plot_internal::clamp_to_int(plot_internal::round_wide(x)); }

Color kov2D_ColorWithRed(Color c, int r) { return ((r & 0xFF) << 16) | (c & 0xFFFF); }

void kov2D_UpdateDisplay() {}
