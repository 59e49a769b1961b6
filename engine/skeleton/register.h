#pragma once

namespace engine {

/// Registers the skeleton component types and the "skeleton" resource kind.
void registerSkeletonTypes();

} // namespace engine
