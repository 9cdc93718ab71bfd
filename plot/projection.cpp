#include "plot/projection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "plot/numeric.h"

namespace kov::plot {
namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;  // pi / 180

// Neither smaller nor larger: equal, or a NaN on either side.
bool same_bound(double a, double b) { return !(a < b || a > b); }

void sort_pair(double& a, double& b) {
    if (b < a) std::swap(a, b);
}

// One corner of the shown box seen from the eye: its offset across the line
// of sight on one screen axis (cube units) and its depth in front of the eye.
struct SeenCorner {
    double across = 0.0;
    double depth = 0.0;
};

constexpr int kBoxCorners = 8;

// A corner projects at (scale x across - shift) / depth pixels from the
// image centre. Keeping every corner within low .. high bounds the shift from
// both sides; the returned pair is those bounds at the given scale.
struct ShiftBounds {
    double lowest = 0.0;
    double highest = 0.0;
};

ShiftBounds shift_bounds(const SeenCorner* corners, double scale, double low, double high) {
    ShiftBounds b{-HUGE_VAL, HUGE_VAL};
    for (int i = 0; i < kBoxCorners; ++i) {
        b.lowest = std::max(b.lowest, scale * corners[i].across - high * corners[i].depth);
        b.highest = std::min(b.highest, scale * corners[i].across - low * corners[i].depth);
    }
    return b;
}

// The largest scale that fits, to adjacent doubles. The room left for the
// shift, highest - lowest, is concave in the scale (a minimum of lines less a
// maximum of lines), so the scales that fit form one interval from 0, and its
// upper end lies between a power of two that fits and the next one, which
// does not; bisection narrows that gap until no double lies inside. -1 when
// no scale fits, or every scale up to 2^200 does (a box seen edge-on).
double largest_scale(const SeenCorner* corners, double low, double high) {
    const auto fits = [&](double scale) {
        const ShiftBounds b = shift_bounds(corners, scale, low, high);
        return b.lowest <= b.highest;
    };
    if (!fits(0.0)) return -1.0;
    double fitting = 0.0;
    double failing = 1.0;
    for (int doublings = 0; fits(failing); ++doublings) {
        if (doublings == 200) return -1.0;
        fitting = failing;
        failing *= 2.0;
    }
    for (;;) {
        const double middle = 0.5 * (fitting + failing);
        if (middle <= fitting || middle >= failing) break;
        (fits(middle) ? fitting : failing) = middle;
    }
    return fitting;
}

// A point in cube units (from the cube's centre) in the turned frame: Xe to
// the right, Ye away from the viewer, Ze up.
struct Turned {
    double xe, ye, ze;
};

Turned turn(const View& v, double cx, double cy, double cz) {
    return {v.cosAzimuth * cx - v.sinAzimuth * cy,
            (v.cosElevationCosAzimuth * cy + v.cosElevationSinAzimuth * cx) - v.sinElevation * cz,
            (v.cosElevation * cz + v.sinElevationCosAzimuth * cy) + v.sinElevationSinAzimuth * cx};
}

}  // namespace

void normalize(Vector3& v, VectorNotes* notes) {
    const double length = std::sqrt((v.z * v.z + v.y * v.y) + v.x * v.x);
    if (length == 0.0 || length != length) {
        if (notes != nullptr) ++notes->zeroLength;  // kept unnormalised
        return;
    }
    v.x = v.x / length;
    v.y = v.y / length;
    v.z = v.z / length;
}

std::optional<View> make_view(const ViewBox& box, double projectionDistance, VectorNotes* notes) {
    double x1 = box.low.x, y1 = box.low.y, z1 = box.low.z;
    double x2 = box.high.x, y2 = box.high.y, z2 = box.high.z;
    if (same_bound(x1, x2) || same_bound(y1, y2) || same_bound(z1, z2)) return std::nullopt;
    sort_pair(x1, x2);
    sort_pair(y1, y2);
    sort_pair(z1, z2);
    View v;
    v.boxMin = {x1, y1, z1};
    v.boxMax = {x2, y2, z2};
    v.boxRecorded = 1;
    v.eyeDepth = box.eyeDepth;
    v.projectionDistance = projectionDistance;

    const double ex = x2 - x1;
    const double ey = y2 - y1;
    const double ez = z2 - z1;
    v.boxCenter = {ex * 0.5 + x1, ey * 0.5 + y1, ez * 0.5 + z1};
    const double t = box.halfSize + box.halfSize;
    v.axisScale = {t / ex, t / ey, t / ez};

    const double a = box.azimuth * kRadiansPerDegree;
    const double e = box.elevation * kRadiansPerDegree;
    v.cosAzimuth = std::cos(a);
    v.sinAzimuth = std::sin(a);
    v.cosElevation = std::cos(e);
    v.sinElevation = std::sin(e);
    v.cosElevationCosAzimuth = v.cosElevation * v.cosAzimuth;
    v.sinElevationSinAzimuth = v.sinElevation * v.sinAzimuth;
    v.sinElevationCosAzimuth = v.sinElevation * v.cosAzimuth;
    v.cosElevationSinAzimuth = v.cosElevation * v.sinAzimuth;

    // Toward the eye: the direction whose turned coordinates are (0, -1, 0),
    // from spherical angles; normalising only evens out rounding.
    const double va = (270.0 - box.azimuth) * kRadiansPerDegree;
    const double ve = (90.0 - box.elevation) * kRadiansPerDegree;
    Vector3 toViewer{std::cos(va) * std::sin(ve), std::sin(va) * std::sin(ve), std::cos(ve)};
    normalize(toViewer, notes);
    v.viewerDirection = toViewer;
    return v;
}

Point project(const View& v, const Image& image, const Vector3& p) {
    const Turned t = turn(v, (p.x - v.boxCenter.x) * v.axisScale.x,
                          (p.y - v.boxCenter.y) * v.axisScale.y,
                          (p.z - v.boxCenter.z) * v.axisScale.z);
    const double xe = t.xe;
    const double ze = t.ze;
    const double depth = t.ye - v.eyeDepth;
    // Offsets truncated before the centre is added; saturating, so a point at
    // or behind the eye lands somewhere far off and the clipping does the rest.
    const std::int64_t offsetX = numeric::truncate_wide(xe * v.projectionDistance / depth);
    const std::int64_t offsetY = numeric::truncate_wide(v.projectionDistance * ze / depth);
    return {numeric::clamp_to_int(offsetX + image.width / 2),
            numeric::clamp_to_int(image.height / 2 - offsetY)};
}

ImagePosition project_position(const View& v, const Image& image, const Vector3& p) {
    const Turned t = turn(v, (p.x - v.boxCenter.x) * v.axisScale.x,
                          (p.y - v.boxCenter.y) * v.axisScale.y,
                          (p.z - v.boxCenter.z) * v.axisScale.z);
    const double depth = t.ye - v.eyeDepth;
    return {image.width / 2 + t.xe * v.projectionDistance / depth,
            image.height / 2 - v.projectionDistance * t.ze / depth};
}

std::optional<View> fit_view(const ViewBox& box, const Image& image, const Vector3& shownLow,
                             const Vector3& shownHigh, Rect area, VectorNotes* notes) {
    // The unmoved view first: its centre, axis scales and turn.
    const std::optional<View> unmoved = make_view(box, 1.0, notes);
    if (!unmoved) return std::nullopt;
    const View& v = *unmoved;
    double lowX = shownLow.x, highX = shownHigh.x;
    double lowY = shownLow.y, highY = shownHigh.y;
    double lowZ = shownLow.z, highZ = shownHigh.z;
    sort_pair(lowX, highX);
    sort_pair(lowY, highY);
    sort_pair(lowZ, highZ);
    // Each corner in the turned frame, by the rotation project uses, its
    // depth along Ye from the eye.
    SeenCorner sideways[kBoxCorners];
    SeenCorner upward[kBoxCorners];
    bool inFront = true;
    for (int i = 0; i < kBoxCorners; ++i) {
        const double cx = ((i & 1) ? highX : lowX) - v.boxCenter.x;
        const double cy = ((i & 2) ? highY : lowY) - v.boxCenter.y;
        const double cz = ((i & 4) ? highZ : lowZ) - v.boxCenter.z;
        const Turned t = turn(v, cx * v.axisScale.x, cy * v.axisScale.y, cz * v.axisScale.z);
        const double depth = t.ye - v.eyeDepth;
        if (!(depth > 0.0) || !std::isfinite(depth)) inFront = false;
        sideways[i] = {t.xe, depth};
        upward[i] = {t.ze, depth};
    }
    // Pixels from the image centre: x = centre + offset, y = centre - offset.
    // Offsets are truncated toward zero, so a value within whole-pixel bounds
    // stays within them.
    const int centerX = image.width / 2;
    const int centerY = image.height / 2;
    const double scaleX =
        inFront ? largest_scale(sideways, area.left - centerX, area.right - centerX) : -1.0;
    const double scaleZ =
        inFront ? largest_scale(upward, centerY - area.bottom, centerY - area.top) : -1.0;
    // A hair below the limit: the projection's own rounding never reaches it.
    const double scale = std::min(scaleX, scaleZ) * (1.0 - 1e-9);
    if (!(scale > 0.0)) return std::nullopt;
    // The shift in the middle of its bounds on each axis, then as a move of
    // the box in world units: across by Xe = (cos a, -sin a, 0) and up by
    // Ze = (sin e sin a, sin e cos a, cos e), cube axes, at the final scale.
    const ShiftBounds bx =
        shift_bounds(sideways, scale, area.left - centerX, area.right - centerX);
    const ShiftBounds bz = shift_bounds(upward, scale, centerY - area.bottom, centerY - area.top);
    const double across = 0.5 * (bx.lowest + bx.highest) / scale;
    const double up = 0.5 * (bz.lowest + bz.highest) / scale;
    const double wx = (across * v.cosAzimuth + up * v.sinElevationSinAzimuth) / v.axisScale.x;
    const double wy = (-across * v.sinAzimuth + up * v.sinElevationCosAzimuth) / v.axisScale.y;
    const double wz = (up * v.cosElevation) / v.axisScale.z;
    ViewBox moved = box;
    moved.low = {box.low.x + wx, box.low.y + wy, box.low.z + wz};
    moved.high = {box.high.x + wx, box.high.y + wy, box.high.z + wz};
    return make_view(moved, scale, notes);
}

Vector3 eye_point(const View& v) {
    // The eye sits at turned coordinates (0, eyeDepth, 0); Ye in cube axes is
    // (cos e sin a, cos e cos a, -sin e), the row of Ye in the projection.
    const double cx = v.eyeDepth * v.cosElevationSinAzimuth;
    const double cy = v.eyeDepth * v.cosElevationCosAzimuth;
    const double cz = -v.eyeDepth * v.sinElevation;
    return {v.boxCenter.x + cx / v.axisScale.x, v.boxCenter.y + cy / v.axisScale.y,
            v.boxCenter.z + cz / v.axisScale.z};
}

}  // namespace kov::plot
