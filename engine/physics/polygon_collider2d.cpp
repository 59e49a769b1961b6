/*
 * Turns an outline of points into the convex pieces that make up a collider's shape. The work is
 * done only on change: refreshShape compares points and offset with its copies from the last build
 * and returns whether the pieces were replaced. A small convex outline becomes one piece, others
 * are cut into triangles.
 */
#include "engine/physics/polygon_collider2d.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/physics/triangulate.h"

namespace engine {

void PolygonCollider2D::registerType() {
    engine::registerType<PolygonCollider2D>("PolygonCollider2D")
        .inherit<Collider2D>()
        .field("points", &PolygonCollider2D::points);
}

bool PolygonCollider2D::refreshShape(std::vector<ShapePiece>& pieces) {
    // False leaves pieces untouched. built_ forces the first build even when the outline is empty
    // and so equals the initial copies.
    if (built_ && points == builtPoints_ && offset == builtOffset_) return false;
    built_ = true;
    builtPoints_ = points;
    builtOffset_ = offset;
    pieces.clear();
    if (points.size() < 3) {
        if (!points.empty()) Log::error("{}: PolygonCollider2D needs at least 3 points, has {}", name(), points.size());
        return true;
    }
    auto add = [&](std::initializer_list<std::size_t> indices) {
        ShapePiece p;
        for (std::size_t i : indices) p.add(points[i] + offset);
        pieces.push_back(p);
    };
    // Convexity is tested on the unshifted points, since an offset cannot change it. A convex
    // outline of nine corners exceeds maxCorners (8) and goes on to triangles.
    if (points.size() <= static_cast<std::size_t>(ShapePiece::maxCorners) && detail::isConvex(points)) {
        ShapePiece p;
        for (glm::vec2 q : points) p.add(q + offset);
        pieces.push_back(p);
        return true;
    }
    std::vector<std::array<int, 3>> triangles;
    if (!detail::triangulate(points, triangles))
        Log::error("{}: PolygonCollider2D outline crosses itself; its shape is approximate", name());
    for (auto& t : triangles)
        add({static_cast<std::size_t>(t[0]), static_cast<std::size_t>(t[1]), static_cast<std::size_t>(t[2])});
    return true;
}

Bounds PolygonCollider2D::boundsUnder(const detail::Affine2D& toWorld) const {
    return polygonBounds(toWorld, points.data(), points.size(), offset);
}

} // namespace engine
