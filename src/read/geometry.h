// The finder's geometry: points in pixels or modules, the projective map
// from a symbol's modules to an image's pixels, and its fits.
#pragma once

#include <utility>
#include <vector>

namespace kvcodeone::reader::locate {

struct Point {
    double x = 0, y = 0;
};
inline Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
inline Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
inline Point operator*(double k, Point a) { return {k * a.x, k * a.y}; }
inline double Dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
inline double Cross(Point a, Point b) { return a.x * b.y - a.y * b.x; }

// Module coordinates (X across, Y down, the symbol proper 0 .. columns by
// 0 .. rows) to pixels.
struct Transform {
    double h[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    Point Map(double X, double Y) const {
        const double w = h[6] * X + h[7] * Y + h[8];
        return {(h[0] * X + h[1] * Y + h[2]) / w, (h[3] * X + h[4] * Y + h[5]) / w};
    }
};

// A module point that must map onto the image line through pixel at with
// normal: one linear equation on the projective map.
struct LineConstraint {
    Point module, pixel, normal;
};

// The projective map of the rectangle 0 .. width by 0 .. height onto the
// quadrilateral q (top left, top right, bottom right, bottom left).
bool RectangleToQuad(const Point q[4], double width, double height, Transform& t);

// The affine map that fits pairs of module points and pixels best.
bool FitAffine(const std::vector<std::pair<Point, Point>>& pairs, Transform& t);

// The projective map that fits the constraints best in least squares (both
// sides normalised first, so that the equations are of one scale).
bool FitHomography(const std::vector<LineConstraint>& constraints, Transform& t);

// Where the lines through a0, a1 and b0, b1 meet; false when parallel.
bool Intersect(Point a0, Point a1, Point b0, Point b1, Point& at);

// Whether p lies inside the convex quadrilateral of corners (x then y,
// either way round).
bool InsideQuad(const double corners[8], Point p);

// The lowest and highest x and y of four corners (x then y).
struct Bounds {
    double left, top, right, bottom;
};
Bounds QuadBounds(const double corners[8]);

}  // namespace kvcodeone::reader::locate
