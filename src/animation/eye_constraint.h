#pragma once
// FixedSkeletonUtilityEyeConstraint: a skeleton's eyes look at a target. Each eye bone object
// moves, at most `speed` units per second, from wherever it is towards its rest position
// pulled up to `radius` units towards the target (the full radius for a target a unit or
// more from the eyes' centre, proportionally less when nearer). The eye objects are bone
// objects in override mode below this constraint's object, so the skeleton draws the eyes
// where this puts them.

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/skeleton/skeleton_utility.h"

namespace Helpers {

class FixedSkeletonUtilityEyeConstraint : public engine::SkeletonUtilityConstraint {
public:
    /// Registered as "FixedSkeletonUtilityEyeConstraint" with "eyes", "radius", "target",
    /// "targetPosition" and "speed".
    static void registerType();

    std::vector<engine::Handle<engine::GameObject>> eyes;
    float radius = 0.5f; ///< world units
    engine::Handle<engine::GameObject> target;
    /// The point looked at: follows `target` while it is set; may be set directly otherwise.
    glm::vec3 targetPosition{0.0f};
    float speed = 10.0f; ///< world units per second

    const std::vector<glm::vec3>& origins() const { return origins_; }
    glm::vec3 centerPoint() const { return centerPoint_; }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void doUpdate() override;

private:
    std::vector<glm::vec3> origins_;
    glm::vec3 centerPoint_{0.0f};
};

} // namespace Helpers
