#pragma once
// One posed instance of a SkeletonData: every bone's local pose and its matrix in skeleton
// space (the space of the object that plays the skeleton). Buffers are sized once, when the
// pose is made, so posing a frame allocates nothing.

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/skeleton/skeleton_data.h"

namespace engine {

class SkeletonPose {
public:
    SkeletonPose() = default;
    explicit SkeletonPose(std::shared_ptr<const SkeletonData> data);

    const SkeletonData* data() const { return data_.get(); }
    std::size_t boneCount() const { return local_.size(); }

    /// Every bone back to its rest pose.
    void setToSetupPose();
    /// The rest pose with the animation at `time` seconds on top (looping animations wrap,
    /// the others hold their last pose). Translations add to the rest position, rotations
    /// add to the rest angle, scales multiply the rest scale.
    void setToAnimation(const SkeletonAnimationData& animation, float time);
    /// As setToAnimation, then blends towards that result from the pose as it was, by
    /// `alpha` (0 keeps the current pose, 1 is the animation alone).
    void mixToAnimation(const SkeletonAnimationData& animation, float time, float alpha);
    /// Recomputes every bone's skeleton-space matrix from the local poses, parents first.
    void updateWorld();

    BonePose& local(int bone) { return local_[static_cast<std::size_t>(bone)]; }
    const BonePose& local(int bone) const { return local_[static_cast<std::size_t>(bone)]; }
    /// The bone's matrix in skeleton space (a 2D affine transform).
    const glm::mat3& world(int bone) const { return world_[static_cast<std::size_t>(bone)]; }
    /// The bone's origin in skeleton space.
    glm::vec2 worldPosition(int bone) const { return glm::vec2(world(bone)[2]); }
    /// The bone's rotation in skeleton space, degrees.
    float worldRotation(int bone) const;

    /// The time within the animation that `time` seconds of playing reach.
    static float animationTime(const SkeletonAnimationData& animation, float time);
    static glm::mat3 matrixOf(const BonePose& pose);

private:
    void apply(const SkeletonAnimationData& animation, float time, std::vector<BonePose>& out) const;

    std::shared_ptr<const SkeletonData> data_;
    std::vector<BonePose> local_;
    std::vector<BonePose> scratch_;
    std::vector<glm::mat3> world_;
};

} // namespace engine
