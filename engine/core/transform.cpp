/*
 * Derives world values from the local ones by walking up the parents, and turns world values back
 * into local ones through the parent. World setters end in the local setters, which stamp a
 * change; localToWorldMatrix() compares the newest stamp in the chain with the one its cached
 * matrix was made for. setParent() and detachFromParent() keep parent_ and the parent's children_
 * in step and stamp the move, so cached matrices below it are renewed too. The last two functions
 * convert between Euler degrees and quaternions.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {

glm::vec3 Transform::position() const {
    return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
}

// Needs a parent matrix that can be inverted: a zero scale on an axis further up has no inverse.
void Transform::setPosition(const glm::vec3& worldPosition) {
    setLocalPosition(parent_ ? parent_->inverseTransformPoint(worldPosition) : worldPosition);
}

// The world values walk up the chain in a loop: a deep hierarchy costs time, never stack.
glm::quat Transform::rotation() const {
    glm::quat q = localRotation_;
    for (const Transform* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
    return q;
}

// World rotation is parent * local, so the local part is inverse(parent) * world.
void Transform::setRotation(const glm::quat& worldRotation) {
    setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * worldRotation : worldRotation);
}

glm::vec3 Transform::lossyScale() const {
    glm::vec3 s = localScale_;
    for (const Transform* p = parent_; p; p = p->parent_) s = p->localScale_ * s;
    return s;
}

// Scale acts first, then rotation, then translation: with scale 2, no rotation and position (5, 0,
// 0), the point (1, 0, 0) goes to (7, 0, 0).
glm::mat4 Transform::localMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_);
    m *= glm::mat4_cast(localRotation_);
    return glm::scale(m, localScale_);
}

glm::mat4 Transform::localToWorldMatrix() const {
    // Most objects stand still: the matrix is worked out again only once something up the
    // chain has changed, the same way each time (the cached matrix is the one a fresh walk gives).
    const std::uint64_t stamp = chainChangeStamp();
    // Each change takes a stamp larger than all earlier ones, so a change anywhere up the chain
    // raises the maximum. Stamps start above 0, so a fresh worldStamp_ of 0 cannot match.
    if (stamp == worldStamp_) return world_;
    glm::mat4 m = localMatrix();
    for (const Transform* p = parent_; p; p = p->parent_) m = p->localMatrix() * m;
    world_ = m;
    worldStamp_ = stamp;
    return m;
}

int Transform::depth() const {
    int d = 0;
    for (const Transform* p = parent_; p; p = p->parent_) ++d;
    return d;
}

int Transform::height() const {
    // Breadth first, level by level, without recursion.
    int levels = 0;
    // Each pass replaces a level with all its children; with one child and one grandchild, two
    // passes find something and the third returns 2.
    std::vector<const Transform*> level{this}, next;
    while (true) {
        next.clear();
        for (const Transform* t : level) next.insert(next.end(), t->children_.begin(), t->children_.end());
        if (next.empty()) return levels;
        ++levels;
        level.swap(next);
    }
}

glm::vec3 Transform::transformPoint(const glm::vec3& local) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::inverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 1.0f));
}

void Transform::detachFromParent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
    touchHierarchy();
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // isChildOf() counts the object itself, so this also stops an object from becoming its own
    // parent.
    if (parent && parent->isChildOf(*this)) return; // would make a cycle
    // The new depth of this object plus the levels below it: under a parent at depth 254, a height
    // of 1 gives 256 and is allowed, a height of 2 gives 257 and is refused.
    if (parent && parent->depth() + 1 + height() > maxDepth) {
        Log::error("core: object \"{}\" is not put under \"{}\": the hierarchy would be deeper than {} levels",
                   gameObject().name(), parent->gameObject().name(), maxDepth);
        return;
    }
    // Read before the move, since afterwards it would reflect the new parent; the world values
    // below are taken early for the same reason.
    const bool wasActive = gameObject().activeInHierarchy();
    glm::vec3 worldPos{}, worldScale{};
    glm::quat worldRot{};
    if (worldPositionStays) {
        worldPos = position();
        worldRot = rotation();
        worldScale = lossyScale();
    }
    detachFromParent();
    if (parent) {
        parent_ = parent;
        parent->children_.push_back(this);
        touchHierarchy();
    }
    if (worldPositionStays) {
        setPosition(worldPos);
        setRotation(worldRot);
        glm::vec3 parentScale = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
        // World scale 6 under a parent scale of 2 is stored as 3. On an axis where the parent
        // scale is 0 the world value is stored undivided. This writes localScale_ directly, hence
        // the touch() after it.
        for (int i = 0; i < 3; ++i)
            localScale_[i] = parentScale[i] != 0.0f ? worldScale[i] / parentScale[i] : worldScale[i];
        touch();
    }
    gameObject().propagateActive(wasActive);
}

int Transform::siblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

bool Transform::isChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

// Each part takes the first living direct child with that name and does not go back to try a
// second one of the same name. An empty path gives nullptr; "a/" finds the same object as "a".
Transform* Transform::find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : at->children_)
            if (c->gameObject().alive() && c->gameObject().name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return at == this ? nullptr : const_cast<Transform*>(at);
}

glm::quat Transform::fromEulerDegrees(const glm::vec3& d) {
    const glm::vec3 r = glm::radians(d);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

glm::vec3 Transform::toEulerDegrees(const glm::quat& qIn) {
    // Inverse of R = Ry * Rx * Rz.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
    // m[col][row]; row 1, col 2 is -sin(x).
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    // Rounding can push the sine slightly past 1, where asin would give NaN, hence the clamp.
    // Beyond about 89.2 degrees of x, the terms used for y and z get too close to zero for atan2
    // to separate the two angles.
    float x = std::asin(sx), y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: put all of the remaining rotation on y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    glm::vec3 deg = glm::degrees(glm::vec3(x, y, z));
    // Brings each angle into 0 up to but not including 360: -90 becomes 270. A tiny negative such
    // as -0.00001 lands next to 360 after the addition, and the next check turns it into 0.
    for (int i = 0; i < 3; ++i) {
        deg[i] = std::fmod(deg[i], 360.0f);
        if (deg[i] < 0.0f) deg[i] += 360.0f;
        if (deg[i] >= 359.9999f) deg[i] = 0.0f;
        if (std::abs(deg[i]) < 1e-4f) deg[i] = 0.0f;
    }
    return deg;
}

} // namespace engine
