#include "plot/view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "plot/canvas.h"
#include "plot/internal.h"
#include "plot/lines.h"
#include "plot/polygons.h"
#include "plot/testing.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;  // pi / 180

ViewState currentView;  // the one view

// Neither smaller nor larger: equal, or a NaN on either side.
bool same_bound(double a, double b) { return !(a < b || a > b); }

void sort_pair(double& a, double& b) {
    if (b < a) std::swap(a, b);
}

using plot_internal::ScreenPoint;

// The closed outline P1->P2, P2->P3, ..., Pn->P1 of projected corners, each
// line from the first-named corner to the second.
void draw_outline(const ScreenPoint* pixels, int count) {
    for (int i = 0; i < count; ++i) {
        const ScreenPoint& to = pixels[(i + 1) % count];
        kov2D_DrawLine(pixels[i].x, pixels[i].y, to.x, to.y);
    }
}

// Projects the corners, then draws their closed outline.
void project_outline(const Vector3* corners, ScreenPoint* pixels, int count) {
    for (int i = 0; i < count; ++i) pixels[i] = plot_internal::project(corners[i]);
    draw_outline(pixels, count);
}

}  // namespace

const ViewState& plot_internal::view() { return currentView; }
const ViewState& plot_testing::view() { return currentView; }
void plot_testing::reset_view() { currentView = {}; }

void plot_internal::normalize(Vector3& v) {
    const double length = std::sqrt((v.z * v.z + v.y * v.y) + v.x * v.x);
    if (length == 0.0 || length != length) {
        say(MessageKind::notice, "zero-length vector");  // kept unnormalised
        return;
    }
    v.x = v.x / length;
    v.y = v.y / length;
    v.z = v.z / length;
}

int kov3D_InitializePrism(double x1, double y1, double z1, double x2, double y2, double z2,
                          int keepBox, double halfSize, double azimuth, double elevation,
                          double eyeDepth, double projectionDistance) {
    if (same_bound(x1, x2) || same_bound(y1, y2) || same_bound(z1, z2)) {
        plot_internal::say(plot_internal::MessageKind::notice,
                           "kov3D_InitializePrism: Prism must have volume.\n");
        return 0;
    }
    sort_pair(x1, x2);
    sort_pair(y1, y2);
    sort_pair(z1, z2);
    if (keepBox != 0) {
        currentView.boxMin = {x1, y1, z1};
        currentView.boxMax = {x2, y2, z2};
        currentView.boxRecorded = 1;
    }
    currentView.eyeDepth = eyeDepth;
    currentView.projectionDistance = projectionDistance;

    const double ex = x2 - x1;
    const double ey = y2 - y1;
    const double ez = z2 - z1;
    currentView.boxCenter = {ex * 0.5 + x1, ey * 0.5 + y1, ez * 0.5 + z1};
    const double t = halfSize + halfSize;
    currentView.axisScale = {t / ex, t / ey, t / ez};

    const double a = azimuth * kRadiansPerDegree;
    const double e = elevation * kRadiansPerDegree;
    currentView.cosAzimuth = std::cos(a);
    currentView.sinAzimuth = std::sin(a);
    currentView.cosElevation = std::cos(e);
    currentView.sinElevation = std::sin(e);
    currentView.cosElevationCosAzimuth = currentView.cosElevation * currentView.cosAzimuth;
    currentView.sinElevationSinAzimuth = currentView.sinElevation * currentView.sinAzimuth;
    currentView.sinElevationCosAzimuth = currentView.sinElevation * currentView.cosAzimuth;
    currentView.cosElevationSinAzimuth = currentView.cosElevation * currentView.sinAzimuth;

    // Toward the eye: the direction whose turned coordinates are (0, -1, 0),
    // from spherical angles; normalising only evens out rounding.
    const double va = (270.0 - azimuth) * kRadiansPerDegree;
    const double ve = (90.0 - elevation) * kRadiansPerDegree;
    Vector3 toViewer{std::cos(va) * std::sin(ve), std::sin(va) * std::sin(ve), std::cos(ve)};
    plot_internal::normalize(toViewer);
    currentView.viewerDirection = toViewer;
    return 1;
}

void kov3D_ProjectPoint(double x, double y, double z, int* px, int* py) {
    const Canvas& c = plot_internal::canvas();
    const double cx = (x - currentView.boxCenter.x) * currentView.axisScale.x;
    const double cy = (y - currentView.boxCenter.y) * currentView.axisScale.y;
    const double cz = (z - currentView.boxCenter.z) * currentView.axisScale.z;
    const double ze = (currentView.cosElevation * cz + currentView.sinElevationCosAzimuth * cy) +
                      currentView.sinElevationSinAzimuth * cx;
    const double ye =
        (currentView.cosElevationCosAzimuth * cy + currentView.cosElevationSinAzimuth * cx) -
        currentView.sinElevation * cz;
    const double xe = currentView.cosAzimuth * cx - currentView.sinAzimuth * cy;
    const double depth = ye - currentView.eyeDepth;
    // Offsets truncated before the centre is added; saturating, so a point at
    // or behind the eye lands somewhere far off and the clipping does the rest.
    const std::int64_t offsetX =
        plot_internal::truncate_wide(xe * currentView.projectionDistance / depth);
    const std::int64_t offsetY =
        plot_internal::truncate_wide(currentView.projectionDistance * ze / depth);
    *px = plot_internal::clamp_to_int(offsetX + c.centerX);
    *py = plot_internal::clamp_to_int(c.centerY - offsetY);
}

ScreenPoint plot_internal::project(const Vector3& p) {
    ScreenPoint s;
    kov3D_ProjectPoint(p.x, p.y, p.z, &s.x, &s.y);
    return s;
}

void plot_internal::draw_projected_triangle(ScreenPoint a, ScreenPoint b, ScreenPoint c) {
    const ScreenPoint pixels[] = {a, b, c};
    draw_outline(pixels, 3);
}

void plot_internal::fill_projected_triangle(ScreenPoint a, ScreenPoint b, ScreenPoint c) {
    // The outline first: its pixels follow the line stepping and the fill's the
    // crossing rounding, so together they close the triangle's border.
    draw_projected_triangle(a, b, c);
    kov2D_BeginPolygon(a.x, a.y);
    kov2D_AddPolygonVertex(b.x, b.y);
    kov2D_AddPolygonVertex(c.x, c.y);
    kov2D_FillPolygon();
}

void kov3D_DrawTriangle(double x1, double y1, double z1, double x2, double y2, double z2, double x3,
                        double y3, double z3) {
    plot_internal::draw_projected_triangle(plot_internal::project({x1, y1, z1}),
                                           plot_internal::project({x2, y2, z2}),
                                           plot_internal::project({x3, y3, z3}));
}

void kov3D_FillTriangle(double x1, double y1, double z1, double x2, double y2, double z2, double x3,
                        double y3, double z3) {
    plot_internal::fill_projected_triangle(plot_internal::project({x1, y1, z1}),
                                           plot_internal::project({x2, y2, z2}),
                                           plot_internal::project({x3, y3, z3}));
}

void kov3D_DrawQuad(double x1, double y1, double z1, double x2, double y2, double z2, double x3,
                    double y3, double z3, double x4, double y4, double z4) {
    const Vector3 corners[] = {{x1, y1, z1}, {x2, y2, z2}, {x3, y3, z3}, {x4, y4, z4}};
    ScreenPoint pixels[4];
    project_outline(corners, pixels, 4);
}

namespace {

// One corner of the shown box seen from the eye: its offset across the line
// of sight on one screen axis (cube units) and its depth in front of the eye.
struct SeenCorner {
    double across = 0.0;
    double depth = 0.0;
};

constexpr int kBoxCorners = 8;

// A corner projects at (scale x across - shift) / depth pixels from the
// canvas centre. Keeping every corner within low .. high bounds the shift from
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

// Sorted bounds of a pair.
void order(double& a, double& b) {
    if (b < a) std::swap(a, b);
}

}  // namespace

int kov3D_FitPrism(double x1, double y1, double z1, double x2, double y2, double z2,
                   double halfSize, double azimuth, double elevation, double eyeDepth,
                   const Vector3& shownLow, const Vector3& shownHigh, int left, int top, int right,
                   int bottom) {
    const ViewState previous = currentView;
    // The unmoved view first: its centre, axis scales and turn.
    if (!kov3D_InitializePrism(x1, y1, z1, x2, y2, z2, 1, halfSize, azimuth, elevation, eyeDepth,
                               1.0)) {
        return 0;
    }
    const ViewState& v = currentView;
    double lowX = shownLow.x, highX = shownHigh.x;
    double lowY = shownLow.y, highY = shownHigh.y;
    double lowZ = shownLow.z, highZ = shownHigh.z;
    order(lowX, highX);
    order(lowY, highY);
    order(lowZ, highZ);
    // Each corner in the turned frame, by the same rotation as
    // kov3D_ProjectPoint: Xe to the right, Ze up, depth along Ye from the eye.
    SeenCorner sideways[kBoxCorners];
    SeenCorner upward[kBoxCorners];
    bool inFront = true;
    for (int i = 0; i < kBoxCorners; ++i) {
        const double cx = ((i & 1) ? highX : lowX) - v.boxCenter.x;
        const double cy = ((i & 2) ? highY : lowY) - v.boxCenter.y;
        const double cz = ((i & 4) ? highZ : lowZ) - v.boxCenter.z;
        const double sx = cx * v.axisScale.x;
        const double sy = cy * v.axisScale.y;
        const double sz = cz * v.axisScale.z;
        const double ze =
            (v.cosElevation * sz + v.sinElevationCosAzimuth * sy) + v.sinElevationSinAzimuth * sx;
        const double ye =
            (v.cosElevationCosAzimuth * sy + v.cosElevationSinAzimuth * sx) - v.sinElevation * sz;
        const double xe = v.cosAzimuth * sx - v.sinAzimuth * sy;
        const double depth = ye - v.eyeDepth;
        if (!(depth > 0.0) || !std::isfinite(depth)) inFront = false;
        sideways[i] = {xe, depth};
        upward[i] = {ze, depth};
    }
    // Pixels from the canvas centre: x = centre + offset, y = centre - offset.
    // Offsets are truncated toward zero, so a value within whole-pixel bounds
    // stays within them.
    const Canvas& c = plot_internal::canvas();
    const double scaleX =
        inFront ? largest_scale(sideways, left - c.centerX, right - c.centerX) : -1.0;
    const double scaleZ =
        inFront ? largest_scale(upward, c.centerY - bottom, c.centerY - top) : -1.0;
    // A hair below the limit: the projection's own rounding never reaches it.
    const double scale = std::min(scaleX, scaleZ) * (1.0 - 1e-9);
    if (!(scale > 0.0)) {
        currentView = previous;
        return 0;
    }
    // The shift in the middle of its bounds on each axis, then as a move of
    // the box in world units: across by Xe = (cos a, -sin a, 0) and up by
    // Ze = (sin e sin a, sin e cos a, cos e), cube axes, at the final scale.
    const ShiftBounds bx = shift_bounds(sideways, scale, left - c.centerX, right - c.centerX);
    const ShiftBounds bz = shift_bounds(upward, scale, c.centerY - bottom, c.centerY - top);
    const double across = 0.5 * (bx.lowest + bx.highest) / scale;
    const double up = 0.5 * (bz.lowest + bz.highest) / scale;
    const double wx = (across * v.cosAzimuth + up * v.sinElevationSinAzimuth) / v.axisScale.x;
    const double wy = (-across * v.sinAzimuth + up * v.sinElevationCosAzimuth) / v.axisScale.y;
    const double wz = (up * v.cosElevation) / v.axisScale.z;
    return kov3D_InitializePrism(x1 + wx, y1 + wy, z1 + wz, x2 + wx, y2 + wy, z2 + wz, 1, halfSize,
                                 azimuth, elevation, eyeDepth, scale);
}

Vector3 kov3D_EyePoint() {
    // The eye sits at turned coordinates (0, eyeDepth, 0); Ye in cube axes is
    // (cos e sin a, cos e cos a, -sin e), the row of Ye in the projection.
    const ViewState& v = currentView;
    const double cx = v.eyeDepth * v.cosElevationSinAzimuth;
    const double cy = v.eyeDepth * v.cosElevationCosAzimuth;
    const double cz = -v.eyeDepth * v.sinElevation;
    return {v.boxCenter.x + cx / v.axisScale.x, v.boxCenter.y + cy / v.axisScale.y,
            v.boxCenter.z + cz / v.axisScale.z};
}
