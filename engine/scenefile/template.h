#pragma once
// Templates: files under assets/templates/ in the scene format, holding one root object
// with its children. A field of type std::shared_ptr<Template> references one (resource
// kind "template"); code loads one with Template::load and makes copies with instantiate.
// Loaded templates are checked once and cached by path for the rest of the run: against
// the scene rules of the scene file that names one first (its world's, see SceneRules).

#include <memory>
#include <string>
#include <string_view>

#include "engine/scenefile/scene_document.h"

namespace engine {

class GameObject;
class Transform;
class World;

class Template {
public:
    static constexpr const char* resourceKind = "template";

    /// The template at a resource path without extension ("templates/bubble"), read and
    /// checked on first use. nullptr (logged) when it is missing or faulty.
    static std::shared_ptr<Template> load(std::string_view path);
    /// As load, but reports the fault in `error` instead of logging it, and checks a template
    /// read now against `rules`. Thread-safe (scene loaders check templates from their worker
    /// thread).
    static std::shared_ptr<Template> load(std::string_view path, std::string& error, const SceneRules& rules = {});
    /// When a copy of the template at `path` would be made while that template is itself
    /// being read on this thread (it copies itself, directly or through other templates), the
    /// chain of templates that leads back to it ("templates/a -> templates/b -> templates/a");
    /// otherwise empty. Such a copy could never be completed.
    static std::string copyCycle(std::string_view path);
    /// Forgets every cached template (tests that rewrite template files).
    static void clearCache();

    const std::string& resourcePath() const { return path_; }
    const SceneDocument& document() const { return *doc_; }
    /// A new copy of the template's objects, its root under `parent` (nullptr: at the top of
    /// the scene) keeping the template's local position, rotation and scale. Built in one
    /// batch: every field is set before any creation step. The copy belongs to the world.
    GameObject* instantiate(World& world, Transform* parent = nullptr) const;

    Template(std::string path, std::shared_ptr<const SceneDocument> doc) : path_(std::move(path)), doc_(std::move(doc)) {}

private:
    std::string path_;
    std::shared_ptr<const SceneDocument> doc_;
};

} // namespace engine
