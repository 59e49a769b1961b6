#include "engine/skeleton/register.h"

#include "engine/scenefile/resource_kinds.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/skeleton/skeleton_utility.h"

namespace engine {

void registerSkeletonTypes() {
    // Scene files read every skeleton they name, so a broken one refuses the scene with the
    // skeleton's own message (file and field).
    ResourceKinds::add(SkeletonData::resourceKind, {".json"}, [](std::string_view path, std::string& error) {
        return SkeletonData::load(path, error) != nullptr;
    });
    SkeletonAnimation::registerType();
    SkeletonUtility::registerType();
    SkeletonUtilityBone::registerType();
    SkeletonUtilityConstraint::registerType();
}

} // namespace engine
