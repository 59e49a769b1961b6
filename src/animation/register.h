#pragma once

/// Registers the animation folder's component types: the animators, the procedural motion,
/// the eye constraint and the scene tools.
void registerAnimationTypes();
