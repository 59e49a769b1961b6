#pragma once

/// Registers the animation folder's component types: the animators, the procedural motion,
/// the eye constraint, the scene tools and the parade.
void registerAnimationTypes();
