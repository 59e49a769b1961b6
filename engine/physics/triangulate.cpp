/*
 * Splits an outline into index triangles by cutting off one ear at a time, and tests outlines for
 * convexity. Both rely on the sign of 2D cross products: triangulate first orders the corners
 * counter-clockwise, so a positive cross marks a convex corner from then on. When no ear is found,
 * the work ends with the triangles so far if the rest is flat, otherwise with a fan.
 */
#include "engine/physics/triangulate.h"

#include <cmath>

namespace engine::detail {
namespace {

float cross(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

// Shoelace sum, positive for counter-clockwise outlines; the unit square gives 2 * 0.5 = 1.
float signedArea(const std::vector<glm::vec2>& p) {
    float a = 0;
    for (std::size_t i = 0, n = p.size(); i < n; ++i) a += cross(p[i], p[(i + 1) % n]);
    return a * 0.5f;
}

bool inTriangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    // Counter-clockwise triangle; points on an edge count as inside, so no ear can cut
    // through another corner that touches it.
    return cross(b - a, p - a) >= 0 && cross(c - b, p - b) >= 0 && cross(a - c, p - c) >= 0;
}

} // namespace

bool isConvex(const std::vector<glm::vec2>& p) {
    const std::size_t n = p.size();
    if (n < 3 || std::abs(signedArea(p)) <= 1e-12f) return false;
    int sign = 0;
    for (std::size_t i = 0; i < n; ++i) {
        float c = cross(p[(i + 1) % n] - p[i], p[(i + 2) % n] - p[(i + 1) % n]);
        // A collinear corner turns neither way, so it must not set or contradict the sign.
        if (c == 0) continue;
        int s = c > 0 ? 1 : -1;
        if (sign != 0 && s != sign) return false;
        sign = s;
    }
    return true;
}

bool triangulate(const std::vector<glm::vec2>& points, std::vector<std::array<int, 3>>& out) {
    out.clear();
    const int n = static_cast<int>(points.size());
    if (n < 3) return false;
    std::vector<int> ring(static_cast<std::size_t>(n));
    const bool ccw = signedArea(points) >= 0;
    // A clockwise outline is walked backwards (3, 2, 1, 0 for four points), yet the entries remain
    // indices into the caller's points.
    for (int i = 0; i < n; ++i) ring[static_cast<std::size_t>(i)] = ccw ? i : n - 1 - i;

    auto pt = [&](std::size_t k) { return points[static_cast<std::size_t>(ring[k])]; };
    while (ring.size() > 3) {
        bool clipped = false;
        const std::size_t m = ring.size();
        for (std::size_t i = 0; i < m && !clipped; ++i) {
            std::size_t ip = (i + m - 1) % m, in = (i + 1) % m;
            glm::vec2 a = pt(ip), b = pt(i), c = pt(in);
            if (cross(b - a, c - b) <= 0) continue; // reflex or flat corner: not an ear
            bool empty = true;
            for (std::size_t k = 0; k < m && empty; ++k) {
                if (k == ip || k == i || k == in) continue;
                glm::vec2 q = pt(k);
                // Edge points count as inside, so a duplicate of one of the ear's own corners
                // would otherwise block it.
                if (q == a || q == b || q == c) continue;
                if (inTriangle(q, a, b, c)) empty = false;
            }
            if (!empty) continue;
            out.push_back({ring[ip], ring[i], ring[in]});
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
        }
        if (!clipped) {
            std::vector<glm::vec2> rest;
            for (std::size_t k = 0; k < ring.size(); ++k) rest.push_back(pt(k));
            if (std::abs(signedArea(rest)) <= 1e-9f) return true; // only flat corners are left
            // Not a simple polygon: cover it with a fan so that it still has a shape.
            out.clear();
            // Five points give (0, 1, 2), (0, 2, 3) and (0, 3, 4).
            for (int i = 1; i + 1 < n; ++i) out.push_back({0, i, i + 1});
            return false;
        }
    }
    out.push_back({ring[0], ring[1], ring[2]});
    return true;
}

} // namespace engine::detail
