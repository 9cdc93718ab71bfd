#pragma once

// The 3D view as a value: an axis-aligned box of the world mapped onto a cube
// around the origin, turned by an azimuth about the vertical z axis and tilted
// by an elevation, then projected in perspective onto an image. World z is
// up; in the turned frame Xe points right, Ye away from the viewer, Ze up.

#include <optional>

#include "image.h"

namespace kov::plot {

// A view and what it was made from. Plain data: copy it, keep one per picture.
struct View {
    Vector3 boxCenter;  // world centre of the box
    Vector3 axisScale;  // cube units per world unit, per axis
    double cosAzimuth = 0.0;
    double sinAzimuth = 0.0;
    double cosElevation = 0.0;
    double sinElevation = 0.0;
    double cosElevationCosAzimuth = 0.0;
    double sinElevationSinAzimuth = 0.0;
    double sinElevationCosAzimuth = 0.0;
    double cosElevationSinAzimuth = 0.0;
    double eyeDepth = 0.0;                   // cube units along Ye; subtracted before the division
    double projectionDistance = 0.0;         // pixels per cube unit at unit distance from the eye
    Vector3 viewerDirection{0.0, 0.0, 1.0};  // unit vector, cube axes, from the box toward the eye
    Vector3 boxMin;                          // the box's sorted bounds
    Vector3 boxMax;
    int boxRecorded = 0;  // 1 once the bounds are kept
};

// How a view looks at its box: corners low and high in any order, mapped onto
// the cube from -halfSize to +halfSize; azimuth and elevation in degrees; the
// eye eyeDepth cube units along Ye from the cube's centre.
struct ViewBox {
    Vector3 low;
    Vector3 high;
    double halfSize = 1.0;
    double azimuth = 0.0;
    double elevation = 0.0;
    double eyeDepth = 0.0;
};

// Degenerate vectors met on the way: a zero or NaN length leaves a vector
// unnormalised, and callers that report such things count them here.
struct VectorNotes {
    int zeroLength = 0;
};

// The view of the box at projectionDistance pixels per cube unit at unit
// distance, its bounds recorded. Nothing for a box without volume on some axis.
std::optional<View> make_view(const ViewBox& box, double projectionDistance,
                              VectorNotes* notes = nullptr);

// The view of the box whose projection distance and line of sight put every
// corner of the world box shownLow .. shownHigh inside the area of the image
// (pixels, inclusive), as large as it fits. The eye stays eyeDepth cube units
// from the box's centre along the line of sight; the box and the eye move
// together across it only, so the perspective is that of the unmoved view.
// Nothing when the box has no volume, a shown corner lies at or behind the
// eye, or the area cannot hold the shown box at any scale.
std::optional<View> fit_view(const ViewBox& box, const Image& image, const Vector3& shownLow,
                             const Vector3& shownHigh, Rect area, VectorNotes* notes = nullptr);

// The image pixel of world point p, offsets from the image centre (width / 2,
// height / 2) truncated toward zero. A point at or behind the eye or with a
// non-finite coordinate gives some pixel (saturated to the int range).
Point project(const View& view, const Image& image, const Vector3& p);

// A position in the image in pixels, not rounded to a pixel.
struct ImagePosition {
    double x = 0.0;
    double y = 0.0;
};

// Where project puts world point p before its offsets are truncated: the
// image centre (width / 2, height / 2) plus the exact offsets, for drawings
// that keep fractions of a pixel. A point at or behind the eye or with a
// non-finite coordinate gives a far-off or non-finite position.
ImagePosition project_position(const View& view, const Image& image, const Vector3& p);

// The eye of the view in world coordinates: eyeDepth cube units before the
// box's centre along the line of sight. Painters that order a surface's cells
// from far to near read it.
Vector3 eye_point(const View& view);

// Divides v by its length sqrt((z*z + y*y) + x*x); a zero or NaN length
// leaves v as it is and counts it in notes.
void normalize(Vector3& v, VectorNotes* notes);

}  // namespace kov::plot
