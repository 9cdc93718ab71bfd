#include "plot/surface.h"

#include <cmath>
#include <cstdint>

#include "plot/canvas.h"
#include "plot/internal.h"
#include "plot/view.h"

namespace {

Vector3 difference(double ax, double ay, double az, double bx, double by, double bz) {
    return {ax - bx, ay - by, az - bz};
}

// u x v, componentwise in this order.
Vector3 cross(const Vector3& u, const Vector3& v) {
    return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

double dot(const Vector3& n, const Vector3& l) { return (n.z * l.z + n.y * l.y) + n.x * l.x; }

}  // namespace

void kov3D_DrawSurfacePatch(double x1, double y1, double z1, double x2, double y2, double z2,
                            double x3, double y3, double z3, double x4, double y4, double z4,
                            int drawOutline, int outlineOnly, int cullBackFaces, int shadeMin,
                            int shadeMax, int wireframe) {
    // Unit edges from the first corner of each triangle: P1 for (P1, P2, P3),
    // P3 for (P3, P4, P1).
    Vector3 a = difference(x2, y2, z2, x1, y1, z1);
    Vector3 b = difference(x4, y4, z4, x1, y1, z1);
    Vector3 c = difference(x2, y2, z2, x3, y3, z3);
    Vector3 d = difference(x4, y4, z4, x3, y3, z3);
    plot_internal::normalize(a);
    plot_internal::normalize(b);
    plot_internal::normalize(c);
    plot_internal::normalize(d);
    const Vector3 n1 = cross(b, a);
    const Vector3 n2 = cross(c, d);
    const Vector3& toViewer = plot_internal::view().viewerDirection;

    if (outlineOnly == 0) {
        // Each corner projected once for both triangles.
        const plot_internal::ScreenPoint s1 = plot_internal::project({x1, y1, z1});
        const plot_internal::ScreenPoint s2 = plot_internal::project({x2, y2, z2});
        const plot_internal::ScreenPoint s3 = plot_internal::project({x3, y3, z3});
        const plot_internal::ScreenPoint s4 = plot_internal::project({x4, y4, z4});
        const double range = static_cast<double>(std::int64_t{shadeMax} - shadeMin);
        for (int triangle = 0; triangle < 2; ++triangle) {
            const double facing = dot(triangle == 0 ? n1 : n2, toViewer);
            // A normal pointing away from the eye: the viewer sees the corners
            // counterclockwise, and the triangle faces the viewer.
            if (!(facing < 0 || cullBackFaces == 0)) continue;
            kov2D_SetPenSize(0);
            const int shade =
                plot_internal::truncate_saturated(std::fabs(facing) * range + shadeMin);
            kov2D_SetColor(kov2D_ColorWithRed(0xFF0000, shade));
            if (triangle == 0) {
                if (wireframe != 0) {
                    plot_internal::draw_projected_triangle(s1, s2, s3);
                } else {
                    plot_internal::fill_projected_triangle(s1, s2, s3);
                }
            } else if (wireframe != 0) {
                plot_internal::draw_projected_triangle(s3, s4, s1);
            } else {
                plot_internal::fill_projected_triangle(s3, s4, s1);
            }
        }
    }

    if (drawOutline != 0) {
        const Vector3 mean{(n2.x + n1.x) * 0.5, (n2.y + n1.y) * 0.5, (n2.z + n1.z) * 0.5};
        if (dot(mean, toViewer) < 0 || cullBackFaces == 0) {
            kov2D_SetColor(outlineOnly != 0 ? 0xFF0000 : 0x0000FF);
            kov3D_DrawQuad(x1, y1, z1, x2, y2, z2, x3, y3, z3, x4, y4, z4);
        }
    }
}
