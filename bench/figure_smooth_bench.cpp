// What the figure's edge smoothing costs: the wave sin(x) cos(y) on 241 x 241
// points as a 1920 x 1080 figure (axes, colour bar, title, outline type),
// drawn with and without SmoothEdges in one run, and the pass alone.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "figure/figure.h"
#include "figure/type.h"
#include "plot/raster.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kPoints = 241;

struct Wave {
    std::vector<double> xs, ys, z;
    kov::figure::FigureData data() const { return {xs, ys, z, -1.0, 1.0}; }
};

const Wave& wave() {
    static const Wave w = [] {
        Wave v;
        for (int i = 0; i < kPoints; ++i) v.xs.push_back(-5.0 + 10.0 * i / (kPoints - 1));
        v.ys = v.xs;
        for (double x : v.xs)
            for (double y : v.ys) v.z.push_back(std::sin(x) * std::cos(y));
        return v;
    }();
    return w;
}

kov::figure::Typeface* face() {
    static const std::unique_ptr<kov::figure::Typeface> f =
        kov::figure::Typeface::Open(kov::figure::Typeface::Find("DejaVu Sans"));
    return f.get();
}

void BM_Figure(benchmark::State& state) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(kWidth) * kHeight * 3);
    kov::plot::Image image;
    kov::plot::make_image(pixels, kWidth, kHeight, kov::plot::RowOrder::topDown, image);
    kov::figure::FigureStyle style;
    style.title = "z = sin(x)*cos(y)";
    style.smooth = state.range(0) != 0;
    static const kov::plot::Font bitmap{};
    const kov::figure::Lettering type{face(), &bitmap};
    const auto layout = kov::figure::LayoutFigure(wave().data(), style, image, type);
    for (auto _ : state) {
        kov::plot::clear(image, 0xFFFFFF);
        kov::figure::DrawFigure(image, type, wave().data(), style, *layout);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_Figure)->ArgName("smooth")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The pass alone over the unsmoothed figure (restored from a copy each time;
// the copy is timed too, and small beside the pass).
void BM_SmoothEdges(benchmark::State& state) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(kWidth) * kHeight * 3);
    kov::plot::Image image;
    kov::plot::make_image(pixels, kWidth, kHeight, kov::plot::RowOrder::topDown, image);
    kov::figure::FigureStyle style;
    style.smooth = false;
    static const kov::plot::Font bitmap{};
    const kov::figure::Lettering type{face(), &bitmap};
    const auto layout = kov::figure::LayoutFigure(wave().data(), style, image, type);
    kov::plot::clear(image, 0xFFFFFF);
    kov::figure::DrawFigure(image, type, wave().data(), style, *layout);
    const std::vector<unsigned char> sharp = pixels;
    for (auto _ : state) {
        pixels = sharp;
        kov::figure::SmoothEdges(image, 32);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_SmoothEdges)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
