#pragma once
// Position, rotation and scale of a scene object, and its place in the hierarchy.
// Angles are degrees in every public interface; the rotation is stored as a quaternion.
// Euler angles apply z first, then x, then y (about the parent's axes), so a 2D rotation
// is the z angle alone. World values are derived from the parent chain on demand; the world
// matrix is kept until something up the chain changes. Transforms are read and changed on
// the main thread only.

#include <atomic>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"

namespace engine {

class Transform final : public Component {
public:
    const glm::vec3& localPosition() const { return localPosition_; }
    void setLocalPosition(const glm::vec3& p) {
        if (p != localPosition_) localPosition_ = p, touch();
    }
    const glm::quat& localRotation() const { return localRotation_; }
    void setLocalRotation(const glm::quat& q) {
        const glm::quat n = glm::normalize(q);
        if (n != localRotation_) localRotation_ = n, touch();
    }
    const glm::vec3& localScale() const { return localScale_; }
    void setLocalScale(const glm::vec3& s) {
        if (s != localScale_) localScale_ = s, touch();
    }

    glm::vec3 position() const;
    void setPosition(const glm::vec3& worldPosition);
    glm::quat rotation() const;
    void setRotation(const glm::quat& worldRotation);
    /// Euler angles in degrees, each in 0..360.
    glm::vec3 eulerAngles() const { return toEulerDegrees(rotation()); }
    void setEulerAngles(const glm::vec3& degrees) { setRotation(fromEulerDegrees(degrees)); }
    glm::vec3 localEulerAngles() const { return toEulerDegrees(localRotation_); }
    void setLocalEulerAngles(const glm::vec3& degrees) { setLocalRotation(fromEulerDegrees(degrees)); }
    /// World scale as the product of the local scales up the chain (exact without rotation
    /// between the levels, an approximation with it).
    glm::vec3 lossyScale() const;

    glm::mat4 localMatrix() const;
    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
    glm::vec3 transformPoint(const glm::vec3& local) const;
    glm::vec3 inverseTransformPoint(const glm::vec3& world) const;

    Transform* parent() const { return parent_; }
    /// Levels of parents above an object at most (a root has depth 0). Deeper chains cost
    /// time in everything that walks them; scene files that nest deeper are refused, and
    /// setParent() refuses (logged) a move that would nest deeper.
    static constexpr int maxDepth = 256;
    /// Number of parents above this transform.
    int depth() const;
    /// Levels of children below this transform (0 without children).
    int height() const;
    /// Re-parents (nullptr: to the top of the scene). With worldPositionStays the world
    /// position, rotation and scale are kept; otherwise the local values are. Refused,
    /// with a message, when it would make a cycle or nest deeper than maxDepth.
    void setParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* getChild(int index) const { return children_.at(static_cast<std::size_t>(index)); }
    int siblingIndex() const;
    Transform& root();
    /// Whether this is `other` or below it.
    bool isChildOf(const Transform& other) const;
    /// The direct child with the name, or a path "a/b/c" of names below this one.
    Transform* find(std::string_view path) const;

    /// When this transform last changed (its local values or its parent), on a clock shared
    /// by every transform that only goes forward: a later change has a larger stamp.
    std::uint64_t changeStamp() const { return stamp_; }
    /// The latest change stamp of this transform and every parent up the chain: the world
    /// pose cannot have changed while it stays the same (what the physics sync relies on to
    /// skip colliders that did not move).
    std::uint64_t chainChangeStamp() const {
        std::uint64_t latest = stamp_;
        for (const Transform* p = parent_; p; p = p->parent_) latest = latest > p->stamp_ ? latest : p->stamp_;
        return latest;
    }

    /// The latest stamp at which this transform or a parent up the chain changed parents
    /// (on the same clock): what lies above the object cannot have changed while it stays the
    /// same, wherever the objects moved (what a collider's carrying body is kept by).
    std::uint64_t chainHierarchyStamp() const {
        std::uint64_t latest = hierarchyStamp_;
        for (const Transform* p = parent_; p; p = p->parent_) latest = latest > p->hierarchyStamp_ ? latest : p->hierarchyStamp_;
        return latest;
    }

    static glm::quat fromEulerDegrees(const glm::vec3& degrees);
    static glm::vec3 toEulerDegrees(const glm::quat& q);

private:
    friend class GameObject;
    friend class World;
    void detachFromParent();
    void touch() { stamp_ = clock().fetch_add(1, std::memory_order_relaxed) + 1; }
    void touchHierarchy() {
        touch();
        hierarchyStamp_ = stamp_;
    }
    static std::atomic<std::uint64_t>& clock() {
        static std::atomic<std::uint64_t> c{1};
        return c;
    }

    std::uint64_t stamp_ = clock().fetch_add(1, std::memory_order_relaxed) + 1;
    std::uint64_t hierarchyStamp_ = stamp_; // the last change of parent (or the creation)
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    // The last world matrix worked out, and the chain's change stamp it holds for (0: none).
    mutable glm::mat4 world_{1.0f};
    mutable std::uint64_t worldStamp_ = 0;
};

} // namespace engine
