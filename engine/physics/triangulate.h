#pragma once
// Splitting a simple polygon into triangles (ear clipping), for colliders whose outline is
// concave or has more corners than one convex physics shape may have.

#include <array>
#include <vector>

#include <glm/glm.hpp>

namespace engine::detail {

/// Whether the closed outline is convex (collinear corners allowed) and not degenerate.
bool isConvex(const std::vector<glm::vec2>& points);

/// Triangles (indices into `points`) covering a simple polygon given in either winding.
/// Returns false (and a fan from point 0) when the outline crosses itself.
bool triangulate(const std::vector<glm::vec2>& points, std::vector<std::array<int, 3>>& out);

} // namespace engine::detail
