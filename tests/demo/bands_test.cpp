// The picture drawn in bands of rows, one thread per band: the bands cover
// every row once, and the Mandelbrot frame drawn band by band or by several
// threads is the picture drawn at once on one thread.

#include "demo/bands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "demo/frame.h"
#include "demo/run.h"
#include "demo/scene.h"
#include "plot/image.h"
#include "plot/raster.h"

namespace {

using kov::plot::Image;

struct Picture {
    std::vector<unsigned char> bytes;
    Image image;
    Picture(int width, int height) : bytes(static_cast<std::size_t>(width) * height * 3, 0) {
        kov::plot::make_image(bytes, width, height, kov::plot::RowOrder::bottomUp, image);
        kov::plot::clear(image, 0xFFFFFF);
    }
    bool blank() const {
        return std::all_of(bytes.begin(), bytes.end(), [](unsigned char b) { return b == 0xFF; });
    }
};

TEST(BandOf, CutsTheClipsRowsIntoBandsThatCoverEachRowOnce) {
    for (int height : {1, 2, 7, 96, 101}) {
        std::vector<unsigned char> buffer(static_cast<std::size_t>(height) * 4 * 3);
        Image image;
        ASSERT_TRUE(kov::plot::make_image(buffer, 4, height, kov::plot::RowOrder::topDown, image));
        for (int count = 1; count <= 7 && count <= height; ++count) {
            SCOPED_TRACE(testing::Message() << height << " rows in " << count << " bands");
            int next = 0;
            int smallest = height;
            int largest = 0;
            for (int k = 0; k < count; ++k) {
                const Image band = BandOf(image, k, count);
                EXPECT_EQ(band.clip.top, next);
                EXPECT_EQ(band.clip.left, 0);
                EXPECT_EQ(band.clip.right, 3);
                const int rows = band.clip.bottom - band.clip.top + 1;
                smallest = std::min(smallest, rows);
                largest = std::max(largest, rows);
                next = band.clip.bottom + 1;
            }
            EXPECT_EQ(next, height);
            EXPECT_LE(largest - smallest, 1);
            EXPECT_GE(smallest, 1);
        }
    }
}

// What the bands' draw calls saw: each band's top row and how often each
// row of the picture was in a band. The draw returns 100 plus the band's top.
struct BandLog {
    std::mutex lock;
    std::vector<int> tops;
    std::vector<int> rows;
    explicit BandLog(int height) : rows(static_cast<std::size_t>(height), 0) {}
    std::function<int(Image&)> draw() {
        return [this](Image& band) {
            const std::lock_guard<std::mutex> hold(lock);
            tops.push_back(band.clip.top);
            for (int y = band.clip.top; y <= band.clip.bottom; ++y) ++rows[y];
            return 100 + band.clip.top;
        };
    }
};

TEST(DrawInBands, DrawsEachBandOnceAndReturnsTheFirstBandsResult) {
    std::vector<unsigned char> buffer(10 * 5 * 3);
    Image image;
    ASSERT_TRUE(kov::plot::make_image(buffer, 10, 5, kov::plot::RowOrder::bottomUp, image));
    for (int count : {1, 2, 3, 5, 9}) {
        SCOPED_TRACE(count);
        BandLog log(5);
        const int first = DrawInBands(image, count, log.draw());
        EXPECT_EQ(first, 100);
        EXPECT_EQ(static_cast<int>(log.tops.size()), std::min(count, 5));  // no band without rows
        EXPECT_EQ(log.rows, std::vector<int>(5, 1));
    }
}

// Threads asked for are kept whatever the size; untold, a picture gets one
// thread for each kLeastThreadPixels of it, at least one and at most the
// default.
TEST(ThreadsForPicture, TinyPicturesStayOnOneThreadUnlessTold) {
    const int most = DefaultThreads();
    const long long side = 1LL << 8;  // side * side == kLeastThreadPixels
    static_assert((1LL << 16) == kLeastThreadPixels);
    struct Case {
        int requested, width, height, threads;
    };
    const Case cases[] = {
        {0, 160, 120, 1},
        {0, 0, 0, 1},
        {0, static_cast<int>(side), static_cast<int>(side) * 2 - 1, 1},
        {0, static_cast<int>(side), static_cast<int>(side) * 2, std::min(2, most)},
        {0, 6000, 4800, most},
        {2, 160, 120, 2},
        {3, 1, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.requested << " " << c.width << " x " << c.height);
        EXPECT_EQ(ThreadsForPicture(c.requested, c.width, c.height), c.threads);
    }
}

// The cuts follow the work, keep a row for every band and fall back to
// BandOf's even rows when there is no work to share.
TEST(BalancedBandTops, CutsWhereTheWorkAboveReachesEachShare) {
    struct Case {
        const char* name;
        std::vector<double> work;
        int top, count;
        std::vector<int> tops;
    };
    const std::vector<Case> cases = {
        {"even work, two bands", {1, 1, 1, 1, 1, 1}, 0, 2, {0, 3}},
        {"even work, three bands, clip from row 5", {1, 1, 1, 1, 1, 1}, 5, 3, {5, 7, 9}},
        {"all work in the last row", {0, 0, 0, 0, 0, 8}, 0, 2, {0, 5}},
        {"all work in the first row: one row each for the rest", {8, 0, 0, 0}, 0, 3, {0, 1, 2}},
        {"heavy top", {6, 1, 1, 1, 1}, 0, 2, {0, 1}},
        {"heavy bottom", {1, 1, 1, 1, 6}, 0, 2, {0, 4}},
        {"no work: even rows", {0, 0, 0, 0, 0, 0, 0}, 0, 3, {0, 2, 4}},
        {"more bands than rows", {1, 2}, 3, 5, {3, 4}},
        {"one band", {1, 2, 3}, 0, 1, {0}},
        {"one row", {3}, 7, 2, {7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int bottom = c.top + static_cast<int>(c.work.size()) - 1;
        EXPECT_EQ(BalancedBandTops(c.work, c.top, bottom, c.count), c.tops);
    }
    // Without work the cuts are BandOf's.
    std::vector<unsigned char> buffer(4 * 101 * 3);
    Image image;
    ASSERT_TRUE(kov::plot::make_image(buffer, 4, 101, kov::plot::RowOrder::topDown, image));
    for (int count = 1; count <= 7; ++count) {
        const std::vector<int> tops =
            BalancedBandTops(std::vector<double>(101, 0.0), 0, 100, count);
        ASSERT_EQ(static_cast<int>(tops.size()), count);
        for (int k = 0; k < count; ++k) EXPECT_EQ(tops[k], BandOf(image, k, count).clip.top);
    }
}

TEST(DrawInBandsFrom, DrawsTheRowsFromEachTopToTheNextOnce) {
    std::vector<unsigned char> buffer(10 * 9 * 3);
    Image image;
    ASSERT_TRUE(kov::plot::make_image(buffer, 10, 9, kov::plot::RowOrder::bottomUp, image));
    image.clip.top = 1;
    image.clip.bottom = 7;
    for (const std::vector<int>& tops : {std::vector<int>{1}, std::vector<int>{1, 2},
                                         std::vector<int>{1, 7}, std::vector<int>{1, 3, 4, 6}}) {
        BandLog log(9);
        const int first = DrawInBandsFrom(image, tops, log.draw());
        EXPECT_EQ(first, 101);
        std::sort(log.tops.begin(), log.tops.end());
        EXPECT_EQ(log.tops, tops);
        EXPECT_EQ(log.rows, (std::vector<int>{0, 1, 1, 1, 1, 1, 1, 1, 0}));
    }
}

TEST(ShareOut, HandsEveryPartToExactlyOneRun) {
    for (int parts : {1, 2, 5, 733}) {
        for (int count : {1, 2, 3, 8}) {
            std::mutex lock;
            std::vector<int> seen(static_cast<std::size_t>(parts), 0);
            ShareOut(parts, count, [&](int first, int last) {
                const std::lock_guard<std::mutex> hold(lock);
                for (int k = first; k <= last; ++k) ++seen[static_cast<std::size_t>(k)];
            });
            EXPECT_EQ(seen, std::vector<int>(static_cast<std::size_t>(parts), 1))
                << parts << " parts, " << count << " threads";
        }
    }
}

// The demo's view of a small fitted picture, where most cells are below a
// pixel and many triangles meet in each row: the hardest case for a seam.
struct SmallFrame {
    static constexpr int kWidth = 120;
    static constexpr int kHeight = 96;
    kov::plot::View view;
    SmallFrame() {
        SurfplotRequest request;
        request.width = kWidth;
        request.height = kHeight;
        request.fit = true;
        SurfplotScene scene;
        EXPECT_TRUE(BuildScene(request, scene, nullptr));
        Picture probe(kWidth, kHeight);
        const std::optional<kov::plot::View> v = SceneView(scene, probe.image);
        EXPECT_TRUE(v.has_value());
        if (v) view = *v;
    }
};

// Bands of 1, 2, 3 and 7 rows drawn one after another give the picture drawn
// as one band: every pixel is drawn once, none is lost at a band's edge.
TEST(MandelbrotBands, BandsOfAnyHeightGiveTheOneBandPicture) {
    const SmallFrame frame;
    const MandelbrotGrid grid = MandelbrotGridHeights(1);
    Picture whole(SmallFrame::kWidth, SmallFrame::kHeight);
    const ProjectedGrid projected = ProjectMandelbrotGrid(grid, whole.image, frame.view, 1);
    DrawProjectedGrid(whole.image, projected);
    ASSERT_FALSE(whole.blank());
    for (int rows : {1, 2, 3, 7}) {
        SCOPED_TRACE(testing::Message() << "bands of " << rows << " rows");
        Picture banded(SmallFrame::kWidth, SmallFrame::kHeight);
        for (int top = 0; top < SmallFrame::kHeight; top += rows) {
            Image band = kov::plot::band(banded.image, top, top + rows - 1);
            DrawProjectedGrid(band, projected);
        }
        EXPECT_EQ(banded.bytes, whole.bytes);
    }
    // Bands cut where the work says, drawn at once, give the same picture.
    const std::vector<double> work = ProjectedGridRowWork(whole.image, projected);
    ASSERT_EQ(work.size(), static_cast<std::size_t>(SmallFrame::kHeight));
    for (int count : {2, 3, 7}) {
        SCOPED_TRACE(testing::Message() << count << " balanced bands");
        const std::vector<int> tops = BalancedBandTops(work, 0, SmallFrame::kHeight - 1, count);
        ASSERT_EQ(static_cast<int>(tops.size()), count);
        Picture banded(SmallFrame::kWidth, SmallFrame::kHeight);
        DrawInBandsFrom(banded.image, tops, [&projected](Image& band) {
            DrawProjectedGrid(band, projected);
            return 0;
        });
        EXPECT_EQ(banded.bytes, whole.bytes);
    }
}

// The work estimate: nothing outside the surface's rows, something in them,
// and a clip's rows counted from its top.
TEST(ProjectedGridRowWork, CountsTheRowsTheCellsCover) {
    const SmallFrame frame;
    const MandelbrotGrid grid = MandelbrotGridHeights(1, 4);
    Picture whole(SmallFrame::kWidth, SmallFrame::kHeight);
    const ProjectedGrid projected = ProjectMandelbrotGrid(grid, whole.image, frame.view, 1);
    DrawProjectedGrid(whole.image, projected);
    const std::vector<double> work = ProjectedGridRowWork(whole.image, projected);
    ASSERT_EQ(work.size(), static_cast<std::size_t>(SmallFrame::kHeight));
    for (int y = 0; y < SmallFrame::kHeight; ++y) {
        bool drawn = false;
        for (int x = 0; x < SmallFrame::kWidth; ++x) {
            const unsigned char* p = whole.bytes.data() + kov::plot::pixel_offset(whole.image, x, y);
            drawn = drawn || p[0] != 0xFF || p[1] != 0xFF || p[2] != 0xFF;
        }
        EXPECT_GE(work[y], 0.0) << y;
        if (drawn) {
            EXPECT_GT(work[y], 0.0) << "row " << y;
        }
    }
    Image lower = kov::plot::band(whole.image, 40, 80);
    const std::vector<double> part = ProjectedGridRowWork(lower, projected);
    ASSERT_EQ(part.size(), 41U);
    for (int r = 1; r < 41; ++r) EXPECT_EQ(part[r], work[40 + r]) << r;
    EXPECT_GE(part[0], work[40]);  // cells from above start here
    Image empty = kov::plot::band(whole.image, 50, 49);
    EXPECT_TRUE(ProjectedGridRowWork(empty, projected).empty());
}

// The frame on 1, 2 and 3 threads, and the projected grid, give the picture
// of drawing every cell of the picture's grid as a patch on one thread.
TEST(MandelbrotBands, ThreadsGiveThePictureOfPatchesDrawnOneByOne) {
    const SmallFrame frame;
    Picture patches(SmallFrame::kWidth, SmallFrame::kHeight);
    const int stride = MandelbrotGridStride(patches.image, frame.view);
    const MandelbrotGrid grid = MandelbrotGridHeights(1, stride);
    const int columns = static_cast<int>(grid.xs.size()) - 1;
    const int rows = static_cast<int>(grid.ys.size()) - 1;
    for (int i = 0; i < columns; ++i) {
        const double* left = grid.heights.data() + static_cast<std::size_t>(i) * grid.ys.size();
        DrawGridColumn(patches.image, frame.view, kSurfaceStyle, grid.xs[i], grid.xs[i + 1],
                       grid.ys.data(), rows, left, left + grid.ys.size());
    }
    ASSERT_FALSE(patches.blank());
    for (int threads : {1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        EXPECT_EQ(MandelbrotGridHeights(threads, stride).heights, grid.heights);
        Picture drawn(SmallFrame::kWidth, SmallFrame::kHeight);
        DrawMandelbrotFrame(drawn.image, frame.view, threads);
        EXPECT_EQ(drawn.bytes, patches.bytes);
    }
}

// Small pictures take a coarser grid whose points are points of the full
// grid, with their heights; the default picture keeps the full grid.
TEST(MandelbrotGridStride, SmallPicturesTakeEveryStrideThPointOfTheFullGrid) {
    SurfplotRequest request;  // the default picture
    SurfplotScene scene;
    ASSERT_TRUE(BuildScene(request, scene, nullptr));
    Image whole;
    whole.width = request.width;
    whole.height = request.height;
    const std::optional<kov::plot::View> view = SceneView(scene, whole);
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(MandelbrotGridStride(whole, *view), 1);

    const SmallFrame frame;
    Picture small(SmallFrame::kWidth, SmallFrame::kHeight);
    const int stride = MandelbrotGridStride(small.image, frame.view);
    EXPECT_GT(stride, 1);
    const MandelbrotGrid full = MandelbrotGridHeights(2);
    const MandelbrotGrid coarse = MandelbrotGridHeights(2, stride);
    // About one cell per covered pixel: no more cells than the picture has
    // pixels, and the caption names the coarser step.
    const double cells = static_cast<double>(coarse.xs.size() - 1) * (coarse.ys.size() - 1);
    EXPECT_LE(cells, SmallFrame::kWidth * SmallFrame::kHeight);
    char step[32];
    std::snprintf(step, sizeof step, "on a %g grid", 0.005 * stride);
    SurfplotRequest smallRequest;
    smallRequest.width = SmallFrame::kWidth;
    smallRequest.height = SmallFrame::kHeight;
    smallRequest.fit = true;
    SurfplotScene smallScene;
    ASSERT_TRUE(BuildScene(smallRequest, smallScene, nullptr));
    EXPECT_NE(PictureWords(smallScene, small.image, frame.view).captions[2].find(step),
              std::string::npos);
    EXPECT_NE(PictureWords(scene, whole, *view).captions[2].find("on a 0.005 grid"),
              std::string::npos);
    EXPECT_EQ(coarse.xs.front(), full.xs.front());
    EXPECT_EQ(coarse.xs.back(), full.xs.back());
    EXPECT_EQ(coarse.ys.front(), full.ys.front());
    EXPECT_EQ(coarse.ys.back(), full.ys.back());
    for (std::size_t i = 0; i < coarse.xs.size(); ++i) {
        const std::size_t fi = std::min(i * stride, full.xs.size() - 1);
        ASSERT_EQ(coarse.xs[i], full.xs[fi]) << i;
        for (std::size_t j = 0; j < coarse.ys.size(); ++j) {
            const std::size_t fj = std::min(j * stride, full.ys.size() - 1);
            ASSERT_EQ(coarse.ys[j], full.ys[fj]) << j;
            ASSERT_EQ(coarse.heights[i * coarse.ys.size() + j],
                      full.heights[fi * full.ys.size() + fj])
                << i << ", " << j;
        }
    }
}

}  // namespace
