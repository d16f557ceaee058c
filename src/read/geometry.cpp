// The finder's geometry: the projective map and its fits.
#include "src/read/geometry.h"

#include <algorithm>
#include <cmath>

namespace kvcodeone::reader::locate {

// Solves for the map of the unit square onto q, with (0,0) going to q[0], (1,0) to q[1], (1,1) to
// q[2] and (0,1) to q[3], then divides the X and Y coefficients by width and height. Returns false
// on a degenerate quad or a zero side; t may then be partly overwritten, so its content counts
// only on true.
bool RectangleToQuad(const Point q[4], double width, double height, Transform& t) {
    const double dx1 = q[1].x - q[2].x, dx2 = q[3].x - q[2].x, sx = q[0].x - q[1].x + q[2].x - q[3].x;
    const double dy1 = q[1].y - q[2].y, dy2 = q[3].y - q[2].y, sy = q[0].y - q[1].y + q[2].y - q[3].y;
    double g = 0, hh = 0;
    // Both sums are zero exactly when q is a parallelogram. The map is then affine, and g and hh
    // stay 0.
    if (sx != 0 || sy != 0) {
        const double d = dx1 * dy2 - dx2 * dy1;
        // d is the cross product of the two sides that meet at q[2], so it vanishes when q[1],
        // q[2] and q[3] lie on one line.
        if (std::fabs(d) < 1e-12) return false;
        g = (sx * dy2 - dx2 * sy) / d;
        hh = (dx1 * sy - sx * dy1) / d;
    }
    // At (1,0) the map gives (a + c) / (g + 1), and this a makes that exactly q[1].x; b does the
    // same for q[3].x at (0,1).
    const double a = q[1].x - q[0].x + g * q[1].x, b = q[3].x - q[0].x + hh * q[3].x, c = q[0].x;
    const double d = q[1].y - q[0].y + g * q[1].y, e = q[3].y - q[0].y + hh * q[3].y, f = q[0].y;
    // Unit square to the quad, then the rectangle to the unit square.
    const double m[9] = {a / width, b / height, c, d / width, e / height, f, g / width, hh / height, 1};
    for (int i = 0; i < 9; ++i) {
        // A width or height of zero shows up here as an infinity or a NaN.
        if (!std::isfinite(m[i])) return false;
        t.h[i] = m[i];
    }
    return true;
}

// Least squares over all pairs: x and y share the matrix s of module sums and differ only in their
// right-hand sides rx and ry.
bool FitAffine(const std::vector<std::pair<Point, Point>>& pairs, Transform& t) {
    // Normal equations for x = a X + b Y + c and y = d X + e Y + f.
    double s[3][3] = {}, rx[3] = {}, ry[3] = {};
    for (const auto& [module, pixel] : pairs) {
        const double v[3] = {module.x, module.y, 1};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) s[i][j] += v[i] * v[j];
            rx[i] += v[i] * pixel.x;
            ry[i] += v[i] * pixel.y;
        }
    }
    const double det = s[0][0] * (s[1][1] * s[2][2] - s[1][2] * s[2][1]) -
                       s[0][1] * (s[1][0] * s[2][2] - s[1][2] * s[2][0]) +
                       s[0][2] * (s[1][0] * s[2][1] - s[1][1] * s[2][0]);
    // The determinant vanishes with fewer than three pairs, or when all module points lie on one
    // line, since the tilt across that line is then open. t is untouched in that case.
    if (std::fabs(det) < 1e-9) return false;
    // Cramer's rule: unknown k is the determinant of s with column k replaced by r, over det.
    auto solve = [&](const double r[3], double out[3]) {
        for (int k = 0; k < 3; ++k) {
            double m[3][3];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) m[i][j] = j == k ? r[i] : s[i][j];
            out[k] = (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                      m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                      m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0])) /
                     det;
        }
    };
    double x[3], y[3];
    solve(rx, x);
    solve(ry, y);
    const double m[9] = {x[0], x[1], x[2], y[0], y[1], y[2], 0, 0, 1};
    for (int i = 0; i < 9; ++i) t.h[i] = m[i];
    return true;
}

bool FitHomography(const std::vector<LineConstraint>& constraints, Transform& t) {
    // The map has eight unknowns once its last entry is fixed at 1, and each constraint gives one
    // equation.
    if (constraints.size() < 8) return false;
    Point mc, pc;
    for (const LineConstraint& c : constraints) {
        mc = mc + c.module;
        pc = pc + c.pixel;
    }
    const double n = static_cast<double>(constraints.size());
    mc = (1 / n) * mc;
    pc = (1 / n) * pc;
    double ms = 0, ps = 0;
    for (const LineConstraint& c : constraints) {
        ms += std::sqrt(Dot(c.module - mc, c.module - mc));
        ps += std::sqrt(Dot(c.pixel - pc, c.pixel - pc));
    }
    // A sum of zero means all points on that side coincide, which leaves no scale to normalise by.
    if (ms <= 0 || ps <= 0) return false;
    // Scales each side to a mean distance of 1 from its centroid. Only a shift and a uniform scale
    // are applied, so the normals keep their directions and can be used unchanged below.
    ms = n / ms;
    ps = n / ps;
    // With x' = (a X + b Y + c) / (g X + h Y + 1) and y' likewise with d, e,
    // f: nx (x' - px) + ny (y' - py) = 0, times the denominator.
    double ata[8][9] = {};
    for (const LineConstraint& c : constraints) {
        const Point m = ms * (c.module - mc), p = ps * (c.pixel - pc);
        const double np = Dot(c.normal, p);
        // The first eight entries multiply a to h in order, and the ninth is the right-hand side,
        // np.
        const double row[9] = {c.normal.x * m.x, c.normal.x * m.y, c.normal.x, c.normal.y * m.x, c.normal.y * m.y,
                               c.normal.y, -np * m.x, -np * m.y, np};
        // Accumulates the normal equations, with the right-hand side as a ninth column.
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 9; ++j) ata[i][j] += row[i] * row[j];
    }
    // Gaussian elimination with partial pivoting.
    for (int col = 0; col < 8; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 8; ++r)
            if (std::fabs(ata[r][col]) > std::fabs(ata[pivot][col])) pivot = r;
        // No usable pivot means the constraints leave some unknown open, for example when all the
        // normals are parallel, however many constraints there are.
        if (std::fabs(ata[pivot][col]) < 1e-12) return false;
        for (int j = 0; j < 9; ++j) std::swap(ata[col][j], ata[pivot][j]);
        // Clears the column above the pivot as well as below it, so the matrix ends diagonal and
        // needs no back substitution.
        for (int r = 0; r < 8; ++r) {
            if (r == col) continue;
            const double f = ata[r][col] / ata[col][col];
            for (int j = col; j < 9; ++j) ata[r][j] -= f * ata[col][j];
        }
    }
    double h[9];
    for (int i = 0; i < 8; ++i) h[i] = ata[i][8] / ata[i][i];
    h[8] = 1;
    // Undo the normalisation: H = P^-1 * Hn * M, with M and P the scalings.
    const double M[9] = {ms, 0, -ms * mc.x, 0, ms, -ms * mc.y, 0, 0, 1};
    const double Pinv[9] = {1 / ps, 0, pc.x, 0, 1 / ps, pc.y, 0, 0, 1};
    double tmp[9], out[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            tmp[3 * i + j] = 0;
            for (int k = 0; k < 3; ++k) tmp[3 * i + j] += h[3 * i + k] * M[3 * k + j];
        }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            out[3 * i + j] = 0;
            for (int k = 0; k < 3; ++k) out[3 * i + j] += Pinv[3 * i + k] * tmp[3 * k + j];
        }
    // out[8] is the denominator at module (0,0). Dividing by it gives the form with h[8] = 1,
    // which is impossible when that point maps to infinity.
    if (!std::isfinite(out[8]) || std::fabs(out[8]) < 1e-12) return false;
    for (int i = 0; i < 9; ++i) {
        t.h[i] = out[i] / out[8];
        if (!std::isfinite(t.h[i])) return false;
    }
    return true;
}

// Treats both pairs as endless lines, so the meeting point may lie outside either segment. For
// (0,0)-(2,0) and (1,-1)-(1,1), d = 4 and k = 2 / 4, which gives (1,0).
bool Intersect(Point a0, Point a1, Point b0, Point b1, Point& at) {
    const Point da = a1 - a0, db = b1 - b0;
    const double d = Cross(da, db);
    if (std::fabs(d) < 1e-12) return false;
    const double k = Cross(b0 - a0, db) / d;
    at = a0 + k * da;
    return true;
}

// A point on an edge gives a zero product, which counts for neither sign, so the border is inside.
bool InsideQuad(const double corners[8], Point p) {
    // The sign of every edge's cross product agrees inside a convex quad.
    int positive = 0, negative = 0;
    for (int i = 0; i < 4; ++i) {
        const Point a{corners[2 * i], corners[2 * i + 1]};
        // The remainder closes the quad: for i = 3 the indices 8 and 9 wrap to 0 and 1, the first
        // corner.
        const Point b{corners[(2 * i + 2) % 8], corners[(2 * i + 3) % 8]};
        const double c = Cross(b - a, p - a);
        if (c > 0) ++positive;
        if (c < 0) ++negative;
    }
    return positive == 0 || negative == 0;
}

Bounds QuadBounds(const double corners[8]) {
    // Starts as the empty box at the first corner, in the order left, top, right, bottom, so the
    // loop can begin at corner 1.
    Bounds b{corners[0], corners[1], corners[0], corners[1]};
    for (int i = 1; i < 4; ++i) {
        b.left = std::min(b.left, corners[2 * i]);
        b.right = std::max(b.right, corners[2 * i]);
        b.top = std::min(b.top, corners[2 * i + 1]);
        b.bottom = std::max(b.bottom, corners[2 * i + 1]);
    }
    return b;
}

}  // namespace kvcodeone::reader::locate
