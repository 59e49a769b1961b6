#pragma once
// Bone objects: scene objects that mirror the bones of a SkeletonAnimation, so that other
// components can read a bone (follow) or drive it (override), and constraints that the
// runtime calls after posing the bones.
//
//   SkeletonUtility (on the object with the SkeletonAnimation)
//     └─ SkeletonUtilityBone objects, anywhere below it, each naming a bone
//          └─ SkeletonUtilityConstraint components on them (or below the utility)
//
// After the bones are posed each frame: every follow bone object is placed on its bone
// (world position and z rotation; its own z is kept), then every enabled constraint runs
// doUpdate() in registration order, then every override bone object's position and rotation
// are written back into its bone and the skeleton is posed again from there. Bone objects and
// constraints register when enabled and unregister when disabled, so nothing here allocates
// per frame.

#include <array>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {

class SkeletonAnimation;
class SkeletonUtilityBone;
class SkeletonUtilityConstraint;

class SkeletonUtility : public Behaviour {
public:
    /// Registered as "SkeletonUtility" (no fields).
    static void registerType();

    /// The skeleton on the same object (nullptr when there is none).
    SkeletonAnimation* skeletonAnimation() const { return skeleton_.get(); }

    void registerBone(SkeletonUtilityBone* bone);
    void unregisterBone(SkeletonUtilityBone* bone);
    void registerConstraint(SkeletonUtilityConstraint* constraint);
    void unregisterConstraint(SkeletonUtilityConstraint* constraint);
    std::size_t boneCount() const { return bones_.size(); }
    std::size_t constraintCount() const { return constraints_.size(); }

    /// Called by the SkeletonAnimation right after it posed the bones.
    void afterPose();

    void awake() override;
    void onDestroy() override;

private:
    SkeletonAnimation* findSkeleton();
    Handle<SkeletonAnimation> skeleton_;
    std::vector<SkeletonUtilityBone*> bones_;
    std::vector<SkeletonUtilityConstraint*> constraints_;
};

class SkeletonUtilityBone : public Behaviour {
public:
    /// Registered as "SkeletonUtilityBone" with the fields "boneName" and "mode".
    static void registerType();

    enum class Mode : int {
        Follow = 0,   ///< The object is placed on the bone every frame.
        Override = 1, ///< The bone is placed where the object is every frame.
    };
    friend constexpr auto enumValues(Mode) { return std::array{Mode::Follow, Mode::Override}; }

    std::string boneName;
    Mode mode = Mode::Follow;

    /// The bone's index in the skeleton (-1: not found, or no skeleton yet).
    int boneIndex() const { return boneIndex_; }
    /// The utility it is registered with (the nearest one above it, or on its own object).
    SkeletonUtility* skeletonUtility() const { return utility_.get(); }

    void onEnable() override;
    void onDisable() override;

private:
    friend class SkeletonUtility;
    Handle<SkeletonUtility> utility_;
    int boneIndex_ = -1;
};

/// Base of the constraints that the runtime runs after posing the bones. It keeps the bone
/// object of its own scene object and the utility of that object or its nearest ancestor;
/// on enable it registers with that utility, on disable it unregisters.
class SkeletonUtilityConstraint : public Behaviour {
public:
    /// Registered as the abstract "SkeletonUtilityConstraint".
    static void registerType();

    void onEnable() override;
    void onDisable() override;
    /// Called by the runtime after every posing, while registered.
    virtual void doUpdate() = 0;

    SkeletonUtilityBone* utilityBone() const { return utilBone_.get(); }
    SkeletonUtility* skeletonUtility() const { return skeletonUtility_.get(); }

protected:
    Handle<SkeletonUtilityBone> utilBone_;
    Handle<SkeletonUtility> skeletonUtility_;
};

} // namespace engine
