/*
 * Gathers the registration of this folder's components into one call; a new component needs a line
 * here to be included. The engine base class that the eye constraint inherits from is not
 * registered here.
 */
#include "src/animation/register.h"

#include "src/animation/animate_game_object.h"
#include "src/animation/animate_ui.h"
#include "src/animation/eye_constraint.h"
#include "src/animation/parade.h"
#include "src/animation/procedural_motion.h"
#include "src/animation/scene_tools.h"

void registerAnimationTypes() {
    AnimateUI::registerType();
    AnimateGameObject::registerType();
    SenoidalAnimation::registerType();
    FollowPoints::registerType();
    Helpers::FixedSkeletonUtilityEyeConstraint::registerType();
    SetSortingLayer::registerType();
    TakeOutGameObject::registerType();
    TouchFollower::registerType();
    Parade::registerType();
}
