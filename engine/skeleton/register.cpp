#include "engine/skeleton/register.h"

#include "engine/scenefile/resource_kinds.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/skeleton/skeleton_utility.h"

namespace engine {

void registerSkeletonTypes() {
    ResourceKinds::add(SkeletonData::resourceKind, {".json"});
    SkeletonAnimation::registerType();
    SkeletonUtility::registerType();
    SkeletonUtilityBone::registerType();
    SkeletonUtilityConstraint::registerType();
}

} // namespace engine
