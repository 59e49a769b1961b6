/*
 * Turns animation keys into bone matrices in two steps. Setting or mixing an animation writes only
 * local poses; updateWorld then multiplies them down the hierarchy, so world matrices, positions
 * and rotations are stale until it runs. Mixing samples into a scratch buffer first, which keeps
 * the current pose as the start of the blend.
 */
#include "engine/skeleton/skeleton_pose.h"

#include <cmath>

#include "engine/core/assert.h"

namespace engine {

// Null data gives zero bones. The rest pose must be set before the matrices are built from it.
SkeletonPose::SkeletonPose(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    const std::size_t n = data_ ? data_->bones().size() : 0;
    local_.resize(n);
    scratch_.resize(n);
    world_.resize(n, glm::mat3(1.0f));
    setToSetupPose();
    updateWorld();
}

void SkeletonPose::setToSetupPose() {
    for (std::size_t i = 0; i < local_.size(); ++i) local_[i] = data_->bones()[i].setup;
}

float SkeletonPose::animationTime(const SkeletonAnimationData& animation, float time) {
    // A zero duration would make fmod return NaN. Looping over 2 seconds, time 5 gives 1, and time
    // -0.5 stays -0.5 after fmod and is moved up to 1.5.
    if (animation.duration <= 0.0f) return 0.0f;
    if (animation.loop) {
        float t = std::fmod(time, animation.duration);
        return t < 0.0f ? t + animation.duration : t;
    }
    return std::min(std::max(time, 0.0f), animation.duration);
}

void SkeletonPose::apply(const SkeletonAnimationData& animation, float time, std::vector<BonePose>& out) const {
    // Resets bones that have no timeline. Keys are offsets from the setup pose, so repeated calls
    // don't accumulate: rest angle 30 with a key of 15 is 45 each time.
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = data_->bones()[i].setup;
    const float t = animationTime(animation, time);
    for (const BoneTimeline& tl : animation.timelines) {
        BonePose& p = out[static_cast<std::size_t>(tl.bone)];
        const BonePose& setup = data_->bones()[static_cast<std::size_t>(tl.bone)].setup;
        const glm::vec2 v = tl.sample(t);
        switch (tl.property) {
        case BoneTimeline::Property::Translate: p.position = setup.position + v; break;
        case BoneTimeline::Property::Rotate: p.rotation = setup.rotation + v.x; break;
        case BoneTimeline::Property::Scale: p.scale = setup.scale * v; break;
        }
    }
}

void SkeletonPose::setToAnimation(const SkeletonAnimationData& animation, float time) { apply(animation, time, local_); }

void SkeletonPose::mixToAnimation(const SkeletonAnimationData& animation, float time, float alpha) {
    apply(animation, time, scratch_);
    alpha = std::min(std::max(alpha, 0.0f), 1.0f);
    // From 350 to 10 degrees the remainder of -340 is 20, so alpha 0.5 gives 360; the sum is not
    // wrapped back into one turn.
    for (std::size_t i = 0; i < local_.size(); ++i) {
        BonePose& a = local_[i];
        const BonePose& b = scratch_[i];
        a.position += (b.position - a.position) * alpha;
        // The short way round, so a mix never spins a bone through a full turn.
        a.rotation += std::remainder(b.rotation - a.rotation, 360.0f) * alpha;
        a.scale += (b.scale - a.scale) * alpha;
    }
}

glm::mat3 SkeletonPose::matrixOf(const BonePose& pose) {
    const float r = glm::radians(pose.rotation);
    const float c = std::cos(r), s = std::sin(r);
    // Columns: the scaled, rotated x and y axes, then the translation.
    return glm::mat3(glm::vec3(c * pose.scale.x, s * pose.scale.x, 0.0f), glm::vec3(-s * pose.scale.y, c * pose.scale.y, 0.0f),
                     glm::vec3(pose.position, 1.0f));
}

void SkeletonPose::updateWorld() {
    for (std::size_t i = 0; i < local_.size(); ++i) {
        const int parent = data_->bones()[i].parent;
        // The skeleton reader orders bones parent first, so a parent's world matrix is ready.
        TB_ASSERT(parent < static_cast<int>(i), "a bone comes after its parent");
        const glm::mat3 m = matrixOf(local_[i]);
        world_[i] = parent < 0 ? m : world_[static_cast<std::size_t>(parent)] * m;
    }
}

// The direction of the matrix's x axis, so it includes the parents' turns and stays within -180 to
// 180.
float SkeletonPose::worldRotation(int bone) const {
    const glm::mat3& m = world(bone);
    return glm::degrees(std::atan2(m[0][1], m[0][0]));
}

} // namespace engine
