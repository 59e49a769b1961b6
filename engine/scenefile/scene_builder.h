#pragma once
// Makes the scene objects of a checked document: objects first (with their transforms,
// tags, layers and active flags), then every component, then every field, all inside one
// world batch, so every field is set before any component's creation step.

#include <string>
#include <vector>

#include "engine/scenefile/scene_document.h"

namespace engine {

class GameObject;
class Transform;
class World;

/// Builds the document's objects in `world` (root objects under `parent`, nullptr: at the
/// top of the scene). Returns them in document order (the first is a root). A field that
/// still cannot be set (a resource that exists but does not load) is left at its default;
/// the first such fault is returned in `error` (for the caller to report) and any further
/// ones are logged.
std::vector<GameObject*> buildSceneDocument(World& world, const SceneDocument& doc, Transform* parent,
                                            std::string& error);

/// True while a document is being built on this thread (the trace writer leaves out the
/// activation changes of objects that are created inactive).
bool sceneBuildInProgress();

} // namespace engine
