#pragma once
// A scene or template file after it was read and checked: plain data, no live objects.
// Reading and checking (parseSceneDocument) touches only the type registry and the file
// system, so it may run on a worker thread; building (scene_builder.h) makes the objects
// on the main thread. The file format is described in docs/scene-format.md.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/value.h"

namespace engine {

struct FileCall;

/// A field value as the file gives it, with references still as positions in the document.
struct FileValue {
    enum class Kind { Plain, Reference, List, Calls };
    Kind kind = Kind::Plain;
    /// Plain: bool, int, float, text, colour, vector, resource path, or none (monostate).
    Value plain;
    /// Reference: position of the target in SceneDocument::objects; -1 for none.
    int object = -1;
    /// Reference: registered type of the component meant on the target; empty for the object
    /// itself (or, for a component field, the field's own component type).
    std::string component;
    std::vector<FileValue> items; // List
    std::vector<FileCall> calls;  // Calls (an event)
};

/// One editor-wired call of an event field.
struct FileCall {
    int target = -1; // position in SceneDocument::objects
    std::string component;
    std::string method;
    /// Empty or one value (a vector, because FileValue is incomplete here).
    std::vector<FileValue> argument;
};

struct FileField {
    std::string name;
    FileValue value;
};

struct FileComponent {
    std::string type; // registered type name
    /// The generic "enabled" key (Behaviours only); unset keeps the class's default.
    std::optional<bool> enabled;
    std::vector<FileField> fields;
};

struct FileObject {
    int id = 0;
    std::string name = "GameObject";
    int parent = -1; // position in SceneDocument::objects; always before this object
    int depth = 0;   // parents above it in the file
    bool active = true;
    std::string tag = "Untagged";
    int layer = 0;
    glm::vec3 position{0.0f};
    glm::vec3 rotation{0.0f}; // Euler degrees
    glm::vec3 scale{1.0f};
    std::vector<FileComponent> components;
};

struct SceneDocument {
    /// Objects one scene or template file may make, the objects of its templates' copies
    /// counted: a few small templates that each copy the one before twice would otherwise
    /// expand to millions.
    static constexpr std::size_t maxObjects = 10000;

    /// The file as messages name it ("scenes/game.json").
    std::string file;
    /// Parents come before their children; siblings in file order.
    std::vector<FileObject> objects;
};

/// Project-wide names that scene files are checked against (from the project settings,
/// sceneRulesOf in project_settings.h). A world's scene loader (SceneFileLoader) holds the
/// ones its scenes are read with, and hands them to the templates those scenes name.
struct SceneRules {
    /// Tags an object may carry; empty: any tag. "Untagged" and "MainCamera" are always allowed.
    std::vector<std::string> tags;
    /// Layer names by layer number, so that files may name a layer; empty names are unused.
    std::vector<std::string> layers;
    /// The project's sorting layers; empty: any name. Fields that name a sorting layer are
    /// checked against them.
    std::vector<std::string> sortingLayers;
};

/// Reads and checks the text of a scene file (or, with `templateFile`, a template file,
/// which must hold exactly one root object). On a fault returns nullptr and sets `error` to
/// one message naming the file and, where they apply, the object, the component and the
/// field. Thread-safe as long as types are not being registered at the same time. The
/// default rules allow every name.
std::shared_ptr<SceneDocument> parseSceneDocument(std::string_view text, std::string file, bool templateFile,
                                                  std::string& error, const SceneRules& rules = {});

/// Reads a file and parses it. `path` is a resource path ("scenes/demo.json", found in the
/// resource roots) or an absolute file path.
std::shared_ptr<SceneDocument> readSceneDocument(const std::string& path, bool templateFile, std::string& error,
                                                 const SceneRules& rules = {});

/// Extends the documents of scene files as they are read: `expander` runs for every scene
/// file (not a template) with an object that holds a component of `componentType`, with the
/// position of the first such object, once, after the file was read and checked (the game screen puts its minigame
/// packages in this way, see docs/minigames.md). It reports its own faults (a part it leaves
/// out); the scene is read either way. One expander per component type: registering again
/// replaces it. Register at start-up, before the first load; it runs on the loader's thread,
/// so it only reads files. `rules` are the ones the scene file was read with, for the parts
/// it reads.
using SceneExpander = std::function<void(SceneDocument& doc, std::size_t object, const SceneRules& rules)>;
void addSceneExpander(std::string componentType, SceneExpander expander);

/// Reads a part of a scene kept in a file of its own: the scene file format with any number of
/// root objects (at least one), whose references may also name an object of `scene` by its
/// name in place of an id (`{"object": "Voice"}`, `"target": "Game"`; the name must be that of
/// exactly one object of the scene). Ids are the part's own. Put it in with insertScenePart().
std::shared_ptr<SceneDocument> parseScenePart(std::string_view text, std::string file, const SceneDocument& scene,
                                              std::string& error, const SceneRules& rules = {});
std::shared_ptr<SceneDocument> readScenePart(const std::string& path, const SceneDocument& scene, std::string& error,
                                             const SceneRules& rules = {});

/// Which of a part's roots go under the parent it is put in with.
enum class PartRoots { First, All };

/// Puts the objects of `part` (read against `scene`) into `scene` at document position `at`
/// (they are built, and so created, in that place). Its first root (or, with PartRoots::All,
/// every root) becomes a child of the object at position `parent` (before `at`; -1: the top
/// of the scene), after the children it has; the other roots stay at the top. References move
/// along. false with a message when the scene would hold too many objects or nest too deep.
bool insertScenePart(SceneDocument& scene, std::size_t at, SceneDocument part, int parent, PartRoots roots,
                     std::string& error);

} // namespace engine
