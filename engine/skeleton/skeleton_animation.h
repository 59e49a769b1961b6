#pragma once
// SkeletonAnimation: plays the named animations of a skeleton file on its scene object and
// draws the skeleton's slots (sprites attached to bones) in the file's slot order, as one
// renderer of the object's sorting layer and order.
//
// Each frame, after the updates (lateUpdate), the animation time advances by the scaled
// frame time, the bones are posed and a SkeletonUtility on the same object (if any) runs its
// bone objects and constraints. Setting another animation name mixes from the current pose
// to the new animation over `mixDuration` seconds. Posing allocates nothing.
//
// Registered as "SkeletonAnimation" with the fields "skeletonData" (a skeleton resource
// path), "animationName", "timeScale", "mixDuration", "color" and those of "Renderer".

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/render/renderer.h"
#include "engine/skeleton/skeleton_data.h"
#include "engine/skeleton/skeleton_pose.h"

namespace engine {

class SkeletonUtility;

class SkeletonAnimation : public Renderer {
public:
    static void registerType();

    std::shared_ptr<SkeletonData> skeletonData;
    /// Speed of the animation time (1: real time).
    float timeScale = 1.0f;
    /// Seconds over which a newly set animation takes over from the current pose.
    float mixDuration = 0.2f;

    /// The animation playing (empty: the rest pose).
    const std::string& animationName() const { return animationName_; }
    /// Plays the named animation from its start, mixing from the current pose. Setting the
    /// name that is already playing does nothing (a non-looping one is not restarted); an
    /// unknown name is logged and the current animation goes on.
    void setAnimationName(const std::string& name);
    /// Seconds since the current animation started (scaled by timeScale).
    float animationTime() const { return time_; }
    /// A non-looping animation that has reached its end.
    bool isComplete() const;

    const Color& color() const { return color_; }
    void setColor(const Color& c) { color_ = c; }

    /// The posed bones; empty until the component has woken with a skeleton.
    SkeletonPose& pose() { return pose_; }
    const SkeletonPose& pose() const { return pose_; }
    /// A bone's origin in world space (the object's position when there is no such bone).
    glm::vec3 boneWorldPosition(std::string_view bone) const;
    /// The skeleton-space matrix of the object as a 4x4 (for drawing and the bone objects).
    glm::mat4 boneToWorld(int bone) const;

    /// Advances and poses by `dt` seconds (what lateUpdate does with the frame time).
    void advance(float dt);

    void awake() override;
    void lateUpdate() override;
    void draw(RenderContext& context) override;
    void listTextures(std::vector<Texture*>& out) const override;
    Bounds worldBounds() const override;

private:
    friend class SkeletonUtility;
    void attachUtility(SkeletonUtility* utility);
    void detachUtility(SkeletonUtility* utility);
    void poseBones();

    SkeletonPose pose_;
    std::string animationName_;
    const SkeletonAnimationData* current_ = nullptr;
    const SkeletonAnimationData* previous_ = nullptr;
    float time_ = 0.0f;
    float previousTime_ = 0.0f;
    float mixTime_ = 0.0f;
    float mixLength_ = 0.0f;
    Color color_ = Color::white();
    Handle<SkeletonUtility> utility_;
    bool woken_ = false;
};

} // namespace engine
