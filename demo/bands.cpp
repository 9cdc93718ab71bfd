#include "demo/bands.h"

#include <algorithm>
#include <vector>

#include "plot/cores.h"

int AvailableCores() { return kov::plot::available_cores(); }

int DefaultThreads() { return std::min(AvailableCores(), kMostDefaultThreads); }

int ThreadsForPicture(int requested, int width, int height) {
    if (requested > 0) return requested;
    const long long pixels = static_cast<long long>(std::max(width, 0)) * std::max(height, 0);
    return static_cast<int>(std::clamp<long long>(pixels / kLeastThreadPixels, 1, DefaultThreads()));
}

kov::plot::Image BandOf(const kov::plot::Image& image, int k, int count) {
    const long long top = image.clip.top;
    const long long rows = std::max(0LL, static_cast<long long>(image.clip.bottom) - top + 1);
    const long long first = top + rows * k / count;
    const long long last = top + rows * (k + 1) / count - 1;
    return kov::plot::band(image, static_cast<int>(first), static_cast<int>(last));
}

int DrawInBands(const kov::plot::Image& image, int count,
                const std::function<int(kov::plot::Image&)>& draw) {
    const long long rows = std::max(0, image.clip.bottom - image.clip.top + 1);
    const int bands = static_cast<int>(std::max(1LL, std::min<long long>(count, rows)));
    std::vector<int> tops;
    for (int k = 0; k < bands; ++k) tops.push_back(BandOf(image, k, bands).clip.top);
    return DrawInBandsFrom(image, tops, draw);
}

std::vector<int> BalancedBandTops(const std::vector<double>& work, int top, int bottom,
                                  int count) {
    const long long rows = static_cast<long long>(bottom) - top + 1;
    const int bands = static_cast<int>(std::max(1LL, std::min<long long>(count, rows)));
    double whole = 0.0;
    for (long long r = 0; r < rows; ++r) whole += work[static_cast<std::size_t>(r)];
    std::vector<int> tops{top};
    if (!(whole > 0.0)) {
        for (int k = 1; k < bands; ++k) tops.push_back(static_cast<int>(top + rows * k / bands));
        return tops;
    }
    double above = 0.0;  // the work of rows top .. r - 1
    for (long long r = 0; r < rows && static_cast<int>(tops.size()) < bands; ++r) {
        // Band k needs rows bands - k ... left below it for the bands after it.
        const int k = static_cast<int>(tops.size());
        const bool reached = above >= whole * k / bands;
        const bool last_chance = rows - r == bands - k;
        if (r > tops.back() - top && (reached || last_chance)) tops.push_back(static_cast<int>(top + r));
        above += work[static_cast<std::size_t>(r)];
    }
    return tops;
}

int DrawInBandsFrom(const kov::plot::Image& image, const std::vector<int>& tops,
                    const std::function<int(kov::plot::Image&)>& draw) {
    std::vector<kov::plot::Image> parts;
    parts.reserve(tops.size());
    for (std::size_t k = 0; k < tops.size(); ++k) {
        const int last = k + 1 < tops.size() ? tops[k + 1] - 1 : image.clip.bottom;
        parts.push_back(kov::plot::band(image, tops[k], last));
    }
    int first = 0;
    kov::plot::run_at_once(static_cast<int>(parts.size()), [&draw, &parts, &first](int k) {
        const int result = draw(parts[static_cast<std::size_t>(k)]);
        if (k == 0) first = result;
    });
    return first;
}

void ShareOut(int parts, int count, const std::function<void(int first, int last)>& work) {
    if (parts < 1) return;
    const int runs = std::clamp(count, 1, parts);
    const auto run = [&work, parts, runs](int k) {
        const int first = static_cast<int>(static_cast<long long>(parts) * k / runs);
        const int end = static_cast<int>(static_cast<long long>(parts) * (k + 1) / runs);
        if (first < end) work(first, end - 1);
    };
    kov::plot::run_at_once(runs, run);
}
