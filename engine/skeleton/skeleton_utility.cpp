/*
 * Links scene objects to the bones of a SkeletonAnimation in both directions. Bone objects and
 * constraints add themselves to the nearest SkeletonUtility when enabled, which also resolves each
 * bone name to an index. After each posing, afterPose() moves the following objects, runs the
 * constraints and then writes overriding objects back into local poses. The lists hold plain
 * pointers, so a component has to unregister before it goes away.
 */
#include "engine/skeleton/skeleton_utility.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/skeleton/skeleton_animation.h"

namespace engine {

namespace {

// Registering twice is harmless; a duplicate entry would make afterPose() handle the same item
// twice per frame.
template <class T>
void addOnce(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

template <class T>
void removeOne(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

float zAngle(const glm::quat& q) { return Transform::toEulerDegrees(q).z; }

} // namespace

void SkeletonUtility::registerType() { engine::registerType<SkeletonUtility>("SkeletonUtility"); }

// Looks the skeleton up on demand, because a bone or constraint may register before awake() has
// run here. It attaches only when the component is first found, and searches again on later calls
// while there is none.
SkeletonAnimation* SkeletonUtility::findSkeleton() {
    if (!skeleton_) {
        skeleton_ = getComponent<SkeletonAnimation>();
        if (skeleton_) skeleton_->attachUtility(this);
    }
    return skeleton_.get();
}

void SkeletonUtility::awake() {
    if (!findSkeleton()) Log::error("{}: SkeletonUtility needs a SkeletonAnimation on its object", name());
}

void SkeletonUtility::onDestroy() {
    if (SkeletonAnimation* s = skeleton_.get()) s->detachUtility(this);
}

void SkeletonUtility::registerBone(SkeletonUtilityBone* bone) {
    addOnce(bones_, bone);
    SkeletonAnimation* s = findSkeleton();
    // Prefers the data the pose was built from and falls back to the component's own skeletonData
    // while there is no pose yet.
    const SkeletonData* data = s && s->pose().data() ? s->pose().data() : (s ? s->skeletonData.get() : nullptr);
    // The name is resolved only here, so a later change of boneName takes effect when the bone
    // registers again. An index of -1 makes afterPose() skip the bone.
    bone->boneIndex_ = data ? data->findBone(bone->boneName) : -1;
    if (data && bone->boneIndex_ < 0)
        Log::error("{}: SkeletonUtilityBone: no bone \"{}\" in {}", bone->name(), bone->boneName, data->resourcePath());
}

void SkeletonUtility::unregisterBone(SkeletonUtilityBone* bone) { removeOne(bones_, bone); }
void SkeletonUtility::registerConstraint(SkeletonUtilityConstraint* c) {
    findSkeleton();
    addOnce(constraints_, c);
}
void SkeletonUtility::unregisterConstraint(SkeletonUtilityConstraint* c) { removeOne(constraints_, c); }

void SkeletonUtility::afterPose() {
    SkeletonAnimation* skeleton = skeleton_.get();
    if (!skeleton || !skeleton->pose().data()) return;
    SkeletonPose& pose = skeleton->pose();
    // The pose is in the space of this object, so its transform converts between bones and the
    // scene in both directions below.
    const Transform& root = skeleton->transform();
    const float rootAngle = zAngle(root.rotation());

    for (SkeletonUtilityBone* b : bones_) {
        if (b->mode != SkeletonUtilityBone::Mode::Follow || b->boneIndex_ < 0 || !b->isActiveAndEnabled()) continue;
        Transform& t = b->transform();
        glm::vec3 p = root.transformPoint(glm::vec3(pose.worldPosition(b->boneIndex_), 0.0f));
        // The skeleton is flat, so the object keeps its own depth instead of taking the root's.
        p.z = t.position().z;
        t.setPosition(p);
        t.setRotation(Transform::fromEulerDegrees({0.0f, 0.0f, rootAngle + pose.worldRotation(b->boneIndex_)}));
    }

    // Constraints may enable or disable others while they run: walk a stable count and
    // look each one up again.
    for (std::size_t i = 0; i < constraints_.size(); ++i) {
        SkeletonUtilityConstraint* c = constraints_[i];
        if (!c->isActiveAndEnabled()) continue;
        gameObject().world().guarded(c, "doUpdate", [c] { c->doUpdate(); });
    }

    // Runs after the constraints so that objects they have moved pass their new places on to the
    // bones.
    bool overridden = false;
    for (SkeletonUtilityBone* b : bones_) {
        if (b->mode != SkeletonUtilityBone::Mode::Override || b->boneIndex_ < 0 || !b->isActiveAndEnabled()) continue;
        const Transform& t = b->transform();
        const int parent = pose.data()->bones()[static_cast<std::size_t>(b->boneIndex_)].parent;
        // The object's place in skeleton space, then in the parent bone's space.
        glm::vec2 p(root.inverseTransformPoint(t.position()));
        // Takes off the root's angle and then the parent bone's: an object at 100 degrees under a
        // root at 30 and a parent bone at 50 gives a local rotation of 20.
        float angle = zAngle(t.rotation()) - rootAngle;
        if (parent >= 0) {
            p = glm::vec2(glm::inverse(pose.world(parent)) * glm::vec3(p, 1.0f));
            angle -= pose.worldRotation(parent);
        }
        BonePose& local = pose.local(b->boneIndex_);
        // Only position and rotation are replaced; the bone keeps the scale it was posed with.
        local.position = p;
        // Brings the angle into -180 to 180, so 190 becomes -170.
        local.rotation = std::remainder(angle, 360.0f);
        overridden = true;
    }
    // Local poses alone do not move the matrices. One pass after the loop covers all overridden
    // bones and their children, and is skipped when nothing was overridden.
    if (overridden) pose.updateWorld();
}

void SkeletonUtilityBone::registerType() {
    engine::registerType<SkeletonUtilityBone>("SkeletonUtilityBone")
        .field("boneName", &SkeletonUtilityBone::boneName)
        .field("mode", &SkeletonUtilityBone::mode);
}

// The utility is looked up anew on each enable, so an object moved under another skeleton joins
// that one when enabled again.
void SkeletonUtilityBone::onEnable() {
    utility_ = gameObject().getComponentInParent<SkeletonUtility>();
    if (SkeletonUtility* u = utility_.get())
        u->registerBone(this);
    else
        Log::error("{}: SkeletonUtilityBone \"{}\" has no SkeletonUtility on itself or above it", name(), boneName);
}

void SkeletonUtilityBone::onDisable() {
    // Uses the utility remembered from onEnable(), not a new search, so the bone leaves the list
    // it joined even if its object has a new parent.
    if (SkeletonUtility* u = utility_.get()) u->unregisterBone(this);
}

void SkeletonUtilityConstraint::registerType() {
    engine::registerType<SkeletonUtilityConstraint>("SkeletonUtilityConstraint");
}

void SkeletonUtilityConstraint::onEnable() {
    // May be null: a constraint can sit on an object without a bone, and this is not reported as
    // an error.
    utilBone_ = getComponent<SkeletonUtilityBone>();
    skeletonUtility_ = gameObject().getComponentInParent<SkeletonUtility>();
    if (SkeletonUtility* u = skeletonUtility_.get())
        u->registerConstraint(this);
    else
        Log::error("{}: {} has no SkeletonUtility on itself or above it", name(), describeType(*this));
}

void SkeletonUtilityConstraint::onDisable() {
    if (SkeletonUtility* u = skeletonUtility_.get()) u->unregisterConstraint(this);
}

} // namespace engine
