/*
 * Turns the JSON text of scenes, templates and scene parts into a checked SceneDocument, and joins
 * a part to a scene. Text is parsed to a tree that is kept per file, then Parser walks the tree
 * twice: first objects with their ids, parents and component types, then component fields, which
 * may refer to objects further down. Objects refer to each other by position in the flat object
 * list, so copying a template or inserting a part has to renumber references. A parent sits before
 * its children in that list, and much of the arithmetic relies on it. After a scene (not a
 * template or a part) is parsed, registered expanders run on it. Faults end the parse through
 * fail() and reach the caller as a null document with an error text.
 */
#include "engine/scenefile/scene_document.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include <fmt/format.h>

#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/data/input_file.h"
#include "engine/data/json_type.h"
#include "engine/data/resources.h"
#include "engine/scenefile/json_read.h"
#include "engine/scenefile/resource_kinds.h"
#include "engine/scenefile/template.h"

namespace engine {
namespace {

using json = json_read::json;

constexpr int formatVersion = 1;

using json_read::fail;
using json_read::onlyKeys;
using json_read::readFloat;
using json_read::readInt;
using json_read::readVector;
using json_read::Where;

// The phrases are written to fit after "expects" and inside brackets in the messages below, so a
// new kind needs a phrase that reads well in both. The switch has no default; the "?" is reached
// only by a value that no case names.
const char* kindName(FieldKind k) {
    switch (k) {
    case FieldKind::Bool: return "a boolean";
    case FieldKind::Int: return "an integer";
    case FieldKind::Float: return "a number";
    case FieldKind::String: return "text";
    case FieldKind::Color: return "a colour \"#RRGGBB\" or \"#RRGGBBAA\"";
    case FieldKind::Vec2: return "[x, y]";
    case FieldKind::Vec3: return "[x, y, z]";
    case FieldKind::Resource: return "a resource path";
    case FieldKind::ObjectRef: return "{\"object\": id} or null";
    case FieldKind::ComponentRef: return "{\"object\": id} or null";
    case FieldKind::Event: return "an array of calls";
    case FieldKind::List: return "an array";
    }
    return "?";
}

// A scene's file is read again at every visit of the scene. Its text parses to the same tree
// every time, so the tree of the latest text of each file is kept and a visit with the same
// text reads that instead of building the tree again (tens of thousands of small
// allocations for the game screen). One entry per file; a new text replaces it.
std::shared_ptr<const json> parsedTree(const std::string& file, std::string_view text) {
    // Both statics are shared by every thread that parses, so each access to the map holds this
    // mutex. The tree is handed out as a shared pointer to const: a reader keeps its tree alive
    // even when another text replaces the entry meanwhile.
    static std::mutex mutex;
    static std::unordered_map<std::string, std::pair<std::string, std::shared_ptr<const json>>> trees;
    {
        std::lock_guard lock(mutex);
        auto it = trees.find(file);
        // The whole text is compared, not a hash or a file time, so an edited file can't be
        // answered with an old tree.
        if (it != trees.end() && it->second.first == text) return it->second.second;
    }
    // Parsing runs outside the lock so that a long file does not hold up threads that read others.
    // Two threads may therefore parse the same text at once; both trees are equal and the later
    // one stays in the map.
    auto tree = std::make_shared<const json>(json_read::parse(text)); // fails before anything is kept
    std::lock_guard lock(mutex);
    trees.insert_or_assign(file, std::pair{std::string(text), tree});
    return tree;
}

// A part's reference to an object of the scene it joins, kept among the part's own positions
// until the part is put in: -2 - the scene position (-1 is "none"). Its own inverse.
constexpr int scenePartReference(int position) { return -2 - position; }

// Reads one document and is then done: the id map and the per-object lists are never cleared, so
// each text needs its own Parser. With a scene given it reads a part, whose references may also
// name that scene's objects.
class Parser {
public:
    Parser(std::string file, bool templateFile, const SceneRules& rules, const SceneDocument* scene = nullptr)
        : file_(std::move(file)), templateFile_(templateFile), rules_(rules), scene_(scene) {
        if (!scene_) return;
        // A part names the scene's objects by name: only names that one object carries.
        for (std::size_t i = 0; i < scene_->objects.size(); ++i) {
            // A name seen a second time is marked -1 instead of being dropped, so that target()
            // can tell "more than one" from "none". With "Door" at positions 2 and 7 the entry
            // starts as 2 and ends as -1.
            auto [it, added] = sceneNames_.try_emplace(scene_->objects[i].name, static_cast<int>(i));
            if (!added) it->second = -1;
        }
    }

    std::shared_ptr<SceneDocument> parse(std::string_view text) {
        // This local pointer keeps the tree alive for the whole parse. objectsJson_ and sources_
        // point into it, so they must not be used after parse() returns.
        const std::shared_ptr<const json> tree = parsedTree(file_, text);
        const json& root = *tree;
        if (!root.is_object()) fail("expects a JSON object with \"format\" and \"objects\"");
        onlyKeys(root, {"format", "objects"}, "file");
        if (!root.contains("format")) fail(fmt::format("no \"format\" (this build reads format {})", formatVersion));
        int format = readInt(root["format"], "format");
        if (format != formatVersion)
            fail(fmt::format("format {} is not supported (this build reads format {})", format, formatVersion));
        if (!root.contains("objects") || !root["objects"].is_array()) fail("expects an array \"objects\"");

        doc_ = std::make_shared<SceneDocument>();
        doc_->file = file_;
        const json& objects = root["objects"];
        objectsJson_ = &objects;
        sources_.reserve(objects.size());
        // All objects are read before any field, because a field may refer to an object that comes
        // later in the file, and the checks need that object's id and component types.
        for (std::size_t i = 0; i < objects.size(); ++i) readObject(objects[i], i);
        if (templateFile_) {
            int roots = 0;
            for (auto& o : doc_->objects) roots += o.parent < 0 ? 1 : 0;
            // Since a parent must come before its children, the first object is always a root;
            // with exactly one root allowed, objects.front() of a template is that root.
            // readObject() relies on this when it copies a template.
            if (roots != 1) fail(fmt::format("a template holds exactly one root object, this one has {}", roots));
        }
        if (scene_ && doc_->objects.empty()) fail("holds no object");
        // The loop runs over the document's objects, not the file's entries: template copies make
        // the first list longer. readComponents() skips the copied objects that have no entry of
        // their own.
        for (std::size_t i = 0; i < doc_->objects.size(); ++i) readComponents(i);
        return doc_;
    }

private:
    // Takes the name from the finished object. For a template's copy without a "name" key this is
    // the name of the template's root, while messages from readObject() say "GameObject" for the
    // same entry.
    Where objectWhere(std::size_t index) const { return Where::named("object", doc_->objects[index].name); }

    // Adds one file entry to the document, or, for a template's copy, the entry plus all further
    // objects of the template. `position` counts file entries and is not the object's place in
    // doc_->objects once an earlier entry has copied a template with several objects.
    void readObject(const json& j, std::size_t position) {
        if (!j.is_object()) fail(fmt::format("objects[{}]: expects an object, not {}", position, jsonTypeName(j)));
        FileObject o;
        if (j.contains("name")) {
            if (!j["name"].is_string()) fail(fmt::format("objects[{}]: name: expects text", position));
            o.name = j["name"].get<std::string>();
        }
        // Messages name the object as its entry does (the parsed tree outlives this read).
        const std::string_view fileName = j.contains("name") ? std::string_view(j["name"].get_ref<const std::string&>())
                                                             : std::string_view("GameObject");
        const Where where = Where::named("object", fileName);
        onlyKeys(j,
                 {"id", "name", "parent", "active", "tag", "layer", "position", "rotation", "scale", "components",
                  "template"},
                 where);
        // A copy of a template: its objects come first, then this entry's keys and
        // components change the copy's root (see docs/scene-format.md).
        std::shared_ptr<Template> from;
        if (j.contains("template")) {
            if (!j["template"].is_string()) fail(fmt::format("{}: template: expects a template path", where));
            const std::string path = j["template"].get<std::string>();
            if (!Resources::isSafePath(path))
                fail(fmt::format("{}: template: \"{}\" is not a resource path (relative, no \"..\")", where, path));
            if (const std::string cycle = Template::copyCycle(path); !cycle.empty())
                fail(fmt::format("{}: template: a template cannot copy itself ({})", where, cycle));
            std::string error;
            from = Template::load(path, error, rules_);
            if (!from) fail(fmt::format("{}: template: {}", where, error));
            const FileObject& root = from->document().objects.front();
            // Takes over everything the template's root has, including components with their
            // fields and a depth of 0. The keys read below then overwrite single values. The
            // parent is cleared here and set again only if the entry names one.
            o = root;
            o.parent = -1;
            if (j.contains("name")) o.name = fileName;
            // The copy's root will land at the current end of the list, so position 0 of the
            // template becomes `base`. The references must be moved before the object is added,
            // and nothing may be added to doc_->objects in between.
            const int base = static_cast<int>(doc_->objects.size());
            for (FileComponent& c : o.components)
                for (FileField& f : c.fields) offsetReferences(f.value, base);
        }
        if (!j.contains("id")) fail(fmt::format("{}: no \"id\"", where));
        o.id = readInt(j["id"], Where(where, ": ", "id"));
        // Only ids written in this file are compared. Objects copied from a template are not
        // entered in the map, so their ids can neither clash with the file's nor be referred to
        // from it.
        if (auto it = idToIndex_.find(o.id); it != idToIndex_.end())
            fail(fmt::format("{}: id {} is already used by object \"{}\"", where, o.id, doc_->objects[it->second].name));
        if (j.contains("parent") && !j["parent"].is_null()) {
            int parentId = readInt(j["parent"], Where(where, ": ", "parent"));
            if (parentId == o.id) fail(fmt::format("{}: is its own parent", where));
            // The parent must have been read already. This keeps every parent at a smaller
            // position than its children and means its depth is final when the child's depth is
            // derived from it.
            auto it = idToIndex_.find(parentId);
            if (it == idToIndex_.end()) {
                bool later = false;
                // Tell a parent that comes later apart from one that does not exist at all.
                for (std::size_t k = position + 1; k < parentCandidates().size(); ++k) {
                    const json& other = parentCandidates()[k];
                    later = later || (other.is_object() && other.contains("id") && other["id"] == parentId);
                }
                if (later) fail(fmt::format("{}: parent {} must come before its children in the file", where, parentId));
                fail(fmt::format("{}: parent {}: no object with that id", where, parentId));
            }
            o.parent = static_cast<int>(it->second);
            o.depth = doc_->objects[it->second].depth + 1;
            if (o.depth > Transform::maxDepth)
                fail(fmt::format("{}: is nested {} levels deep (the limit is {})", where, o.depth, Transform::maxDepth));
        }
        // From here on a key changes the object only when it is present. On a template's copy a
        // missing key therefore keeps the value of the template's root, not the general default.
        if (j.contains("active")) {
            if (!j["active"].is_boolean()) fail(fmt::format("{}: active: expects a boolean", where));
            o.active = j["active"].get<bool>();
        }
        if (j.contains("tag")) {
            if (!j["tag"].is_string()) fail(fmt::format("{}: tag: expects text", where));
            o.tag = j["tag"].get<std::string>();
            if (!tagAllowed(o.tag)) fail(fmt::format("{}: tag \"{}\" is not in the project's tags", where, o.tag));
        }
        if (j.contains("layer")) o.layer = readLayer(j["layer"], where);
        if (j.contains("position")) o.position = readVector(j["position"], 2, 3, Where(where, ": ", "position"));
        if (j.contains("rotation")) o.rotation = readVector(j["rotation"], 3, 3, Where(where, ": ", "rotation"));
        if (j.contains("scale")) o.scale = readVector(j["scale"], 3, 3, Where(where, ": ", "scale"));

        std::vector<std::size_t> componentSlots; // per entry of "components": its place in o.components
        if (j.contains("components")) {
            const json& comps = j["components"];
            if (!comps.is_array()) fail(fmt::format("{}: components: expects an array", where));
            // Only the first `fromTemplate` components can be changed by an entry. Components
            // added by this file are not matched against each other, so two entries of one new
            // type give two components.
            const std::size_t fromTemplate = o.components.size();
            for (std::size_t c = 0; c < comps.size(); ++c) {
                const json& cj = comps[c];
                if (!cj.is_object()) fail(fmt::format("{}: components[{}]: expects an object", where, c));
                onlyKeys(cj, {"type", "enabled", "fields"}, Where(Where(where, ": ", "components"), c));
                if (!cj.contains("type") || !cj["type"].is_string())
                    fail(fmt::format("{}: components[{}]: no \"type\"", where, c));
                FileComponent fc;
                fc.type = cj["type"].get<std::string>();
                const TypeInfo* type = TypeRegistry::instance().find(fc.type);
                if (!type) fail(fmt::format("{}: unknown component type \"{}\"", where, fc.type));
                if (!type->create) fail(fmt::format("{}: component type \"{}\" cannot be created", where, fc.type));
                if (cj.contains("enabled")) {
                    if (!cj["enabled"].is_boolean()) fail(fmt::format("{}: {}.enabled: expects a boolean", where, fc.type));
                    fc.enabled = cj["enabled"].get<bool>();
                }
                if (cj.contains("fields") && !cj["fields"].is_object())
                    fail(fmt::format("{}: {}: fields: expects an object", where, fc.type));
                // On a template's copy, a component of a type the template has changes it.
                std::size_t slot = o.components.size();
                for (std::size_t k = 0; k < fromTemplate; ++k)
                    if (o.components[k].type == fc.type) {
                        slot = k;
                        break;
                    }
                // Records where this entry's component ended up, so that readComponents() can find
                // it again. If the template has types A and B and the file lists B and C, the
                // slots are 1 and 2: B is changed in place and C is added at the end.
                componentSlots.push_back(slot);
                if (slot < o.components.size()) {
                    if (fc.enabled) o.components[slot].enabled = fc.enabled;
                    continue;
                }
                o.components.push_back(std::move(fc));
            }
        }
        // The root is counted by the "+ 1" below, so only the template's other objects are counted
        // here. The limit is checked before anything is added: a template of 4 objects in a file
        // that has 10 so far is checked as 10 + 1 + 3 = 14.
        const std::size_t copied = from ? from->document().objects.size() - 1 : 0;
        if (doc_->objects.size() + 1 + copied > SceneDocument::maxObjects)
            fail(fmt::format("{}: makes more than {} objects in the file, its templates' copies counted (the limit)",
                             where, SceneDocument::maxObjects));
        const int base = static_cast<int>(doc_->objects.size());
        // Must come before the push: the current size is the position the object is about to get.
        idToIndex_[o.id] = doc_->objects.size();
        doc_->objects.push_back(std::move(o));
        // doc_->objects, sources_ and slots_ are parallel lists with one entry per object.
        // Whatever adds to one has to add to the other two, or readComponents() would pair an
        // object with another object's JSON.
        sources_.push_back(&j);
        slots_.push_back(std::move(componentSlots));
        if (!from) return;
        // The template's other objects follow its root, their references moved along.
        const auto& objects = from->document().objects;
        const int rootDepth = doc_->objects[static_cast<std::size_t>(base)].depth;
        // Starts at 1 because the template's root has already gone in as the entry's own object.
        // With base 5, the template's object 2 lands at 7, and a child of the template's root
        // (parent 0) gets parent 5. Depths grow by the depth at which the copy's root hangs.
        for (std::size_t k = 1; k < objects.size(); ++k) {
            FileObject child = objects[k];
            child.parent += base;
            child.depth += rootDepth;
            if (child.depth > Transform::maxDepth)
                fail(fmt::format("{}: its template's object \"{}\" is nested {} levels deep (the limit is {})", where,
                                 child.name, child.depth, Transform::maxDepth));
            for (FileComponent& c : child.components)
                for (FileField& f : c.fields) offsetReferences(f.value, base);
            doc_->objects.push_back(std::move(child));
            // The null source and the empty slot list mark an object that has no entry in this
            // file; its fields came complete with the template.
            sources_.push_back(nullptr);
            slots_.emplace_back();
        }
    }

    /// Moves references of a template's document to where its objects sit in this one.
    static void offsetReferences(FileValue& v, int base) {
        if (v.kind == FileValue::Kind::Reference && v.object >= 0) v.object += base;
        for (FileValue& item : v.items) offsetReferences(item, base);
        for (FileCall& call : v.calls) {
            if (call.target >= 0) call.target += base;
            for (FileValue& a : call.argument) offsetReferences(a, base);
        }
    }

    // The raw object list, for telling "comes later" from "missing" in parent errors.
    const json& parentCandidates() const { return *objectsJson_; }

    // An empty list of tags means that the project sets no restriction, and every tag passes. The
    // two names tested here are accepted even when the list does not contain them.
    bool tagAllowed(const std::string& tag) const {
        if (rules_.tags.empty() || tag == "Untagged" || tag == "MainCamera") return true;
        for (auto& t : rules_.tags)
            if (t == tag) return true;
        return false;
    }

    // Lets a value that is not text pass, and also every name when the project lists no sorting
    // layers. Otherwise the name must match one of the list exactly.
    void checkSortingLayer(const Value& v, const Where& where) const {
        const std::string* name = v.as<std::string>();
        if (!name || rules_.sortingLayers.empty()) return;
        for (const auto& l : rules_.sortingLayers)
            if (l == *name) return;
        fail(fmt::format("{}: sorting layer \"{}\" is not in the project's sorting layers", where, *name));
    }

    // Accepts a name or a number. A name gives its index in the project's list: with layers
    // "Default", "" and "UI", the text "UI" gives 2. An empty text never matches, so a layer
    // without a name can be given only by its number.
    int readLayer(const json& j, const Where& where) {
        if (j.is_string()) {
            auto name = j.get<std::string>();
            for (std::size_t i = 0; i < rules_.layers.size(); ++i)
                if (!name.empty() && rules_.layers[i] == name) return static_cast<int>(i);
            fail(fmt::format("{}: layer \"{}\" is not in the project's layers", where, name));
        }
        int layer = readInt(j, Where(where, ": ", "layer"));
        if (layer < 0 || layer > 31) fail(fmt::format("{}: layer {} is not in 0..31", where, layer));
        return layer;
    }

    // Second pass for one object. It relies on readObject() having checked the shape of
    // "components" and that each type is registered, so the types are not tested for null again.
    void readComponents(std::size_t index) {
        if (!sources_[index]) return; // an object of a template: read with the template
        const json& j = *sources_[index];
        if (!j.contains("components")) return;
        const json& comps = j["components"];
        FileObject& o = doc_->objects[index];
        for (std::size_t c = 0; c < comps.size(); ++c) {
            // The slot leads from the file's entry to the component it made or changed, which may
            // be one the template brought. The reference stays valid through the loop because no
            // components are added in this pass.
            FileComponent& fc = o.components[slots_[index][c]];
            if (!comps[c].contains("fields")) continue;
            const TypeInfo* type = TypeRegistry::instance().find(fc.type);
            for (auto& [name, value] : comps[c]["fields"].items()) {
                const Where object = objectWhere(index);
                const Where component(object, ": ", fc.type);
                const Where where(component, ".", name);
                if (name == "enabled")
                    fail(fmt::format("{}: \"enabled\" belongs beside \"type\", not among the fields", where));
                const FieldInfo* field = type->field(name);
                if (!field) fail(fmt::format("{}: {} has no field \"{}\"", objectWhere(index), fc.type, name));
                FileField ff;
                ff.name = name;
                ff.value = convert(value, field->kind, field->elementKind, field->refType, where);
                if (std::string why; !field->accepts(ff.value.plain, why)) fail(fmt::format("{}: {}", where, why));
                if (field->nameKind == "sorting layer") checkSortingLayer(ff.value.plain, where);
                // A field given here replaces the template's value of it.
                std::erase_if(fc.fields, [&](const FileField& f) { return f.name == ff.name; });
                // When the list is full it grows at once by the number of fields in the entry,
                // which spares a reallocation for every few fields.
                if (fc.fields.capacity() == fc.fields.size()) fc.fields.reserve(fc.fields.size() + comps[c]["fields"].size());
                fc.fields.push_back(std::move(ff));
            }
        }
    }

    // Checks a JSON value against the field's declared kind and turns it into the stored form.
    // Simple kinds go to out.plain; references, calls and lists change out.kind and fill their own
    // members. `where` is extended by the index for list items, so a message points at the exact
    // element.
    FileValue convert(const json& j, FieldKind kind, FieldKind elementKind, const std::string& refType,
                      const Where& where) {
        FileValue out;
        switch (kind) {
        case FieldKind::Bool:
            if (!j.is_boolean()) wrongKind(j, kind, where);
            out.plain = j.get<bool>();
            break;
        case FieldKind::Int: out.plain = readInt(j, where); break;
        case FieldKind::Float: out.plain = readFloat(j, where); break;
        case FieldKind::String:
            if (!j.is_string()) wrongKind(j, kind, where);
            out.plain = j.get<std::string>();
            break;
        case FieldKind::Color: out.plain = readColor(j, where); break;
        case FieldKind::Vec2: out.plain = glm::vec2(readVector(j, 2, 2, where)); break;
        case FieldKind::Vec3: out.plain = readVector(j, 2, 3, where); break;
        case FieldKind::Resource: out.plain = readResource(j, refType, where); break;
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: readReference(j, kind, refType, where, out); break;
        case FieldKind::Event: readEvent(j, where, out); break;
        case FieldKind::List:
            if (!j.is_array()) wrongKind(j, kind, where);
            // Lists within lists are refused here, so the element kind passed on for the items
            // below is never used and Int merely fills the place.
            if (elementKind == FieldKind::List) fail(fmt::format("{}: arrays of arrays are not supported", where));
            out.kind = FileValue::Kind::List;
            for (std::size_t i = 0; i < j.size(); ++i)
                out.items.push_back(convert(j[i], elementKind, FieldKind::Int, refType, Where(where, i)));
            break;
        }
        return out;
    }

    [[noreturn]] void wrongKind(const json& j, FieldKind kind, const Where& where) {
        fail(fmt::format("{}: expects {}, not {}", where, kindName(kind), jsonTypeName(j)));
    }

    Color readColor(const json& j, const Where& where) {
        Color c;
        if (j.is_string() && parseHexColor(j.get<std::string>(), c)) return c;
        if (j.is_string()) fail(fmt::format("{}: \"{}\" is not a colour \"#RRGGBB\" or \"#RRGGBBAA\"", where, j.get<std::string>()));
        // wrongKind() never returns, which is why this function may end without a return
        // statement.
        wrongKind(j, FieldKind::Color, where);
    }

    Value readResource(const json& j, const std::string& kind, const Where& where) {
        // Null and empty text both mean "no resource" and give an empty value without any look at
        // the disk.
        if (j.is_null()) return Value();
        if (!j.is_string()) fail(fmt::format("{}: expects a {} path, not {}", where, kind, jsonTypeName(j)));
        std::string path = j.get<std::string>();
        if (path.empty()) return Value();
        if (!Resources::isSafePath(path))
            fail(fmt::format("{}: \"{}\" is not a resource path (relative, no \"..\")", where, path));
        // A template is loaded in full here, so a fault inside it shows up when the referring file
        // is read. Other kinds are tested for existence first, and then by the kind's own check if
        // one is registered.
        if (kind == Template::resourceKind) {
            std::string error;
            if (!Template::load(path, error, rules_)) fail(fmt::format("{}: {}", where, error));
        } else if (!ResourceKinds::exists(kind, path)) {
            fail(fmt::format("{}: no {} \"{}\"", where, kind.empty() ? "resource" : kind, path));
        } else if (ResourceKinds::Check check = ResourceKinds::check(kind)) {
            std::string error;
            if (!check(path, error)) fail(fmt::format("{}: {}", where, error));
        }
        return Value(ResourcePath{path});
    }

    /// Position of the object with that id, or a message naming what is wrong. In a part, a
    /// name stands for the scene's object of that name (see scenePartReference()).
    int target(const json& idJson, const Where& where) {
        if (scene_ && idJson.is_string()) {
            const std::string& name = idJson.get_ref<const std::string&>();
            auto it = sceneNames_.find(name);
            if (it == sceneNames_.end()) fail(fmt::format("{}: the scene has no object called \"{}\"", where, name));
            if (it->second < 0)
                fail(fmt::format("{}: the scene has more than one object called \"{}\" (a part names one by a name only it has)",
                                 where, name));
            return scenePartReference(it->second);
        }
        int id = readInt(idJson, where);
        auto it = idToIndex_.find(id);
        if (it == idToIndex_.end()) fail(fmt::format("{}: no object with id {} in the file", where, id));
        return static_cast<int>(it->second);
    }

    /// The object at a position of the document, or of the scene for a part's reference to it.
    const FileObject& objectAt(int position) const {
        if (position < -1) return scene_->objects[static_cast<std::size_t>(scenePartReference(position))];
        return doc_->objects[static_cast<std::size_t>(position)];
    }

    /// Whether the object has a component of the registered type (or of a type derived from it).
    bool hasComponent(int object, const std::string& type) const {
        // A Transform counts as present on every object, as it is not looked for in the component
        // list.
        if (type == "Transform") return true;
        // Works for objects later in the file as well, because component types are recorded in the
        // first pass. The test uses the type registry, so a field that asks for a base type is
        // satisfied by a component derived from it.
        for (auto& c : objectAt(object).components) {
            const TypeInfo* t = TypeRegistry::instance().find(c.type);
            if (t && t->is(type)) return true;
        }
        return false;
    }

    /// Whether a component type named by a field can be looked for on an object. Method
    /// arguments carry no type (the call converts them), and a field may name a type that
    /// was not registered (yet) under its C++ name: then the build finds the component.
    static bool checkable(const std::string& refType) {
        return refType == "Transform" || (!refType.empty() && TypeRegistry::instance().find(refType));
    }

    void readReference(const json& j, FieldKind kind, const std::string& refType, const Where& where,
                       FileValue& out) {
        out.kind = FileValue::Kind::Reference;
        // Null is a valid reference to nothing: the object and component members keep their
        // defaults.
        if (j.is_null()) return;
        if (!j.is_object() || !j.contains("object"))
            fail(fmt::format("{}: expects {}{}, not {}", where, kindName(kind),
                             kind == FieldKind::ComponentRef ? " (optionally with \"component\")" : "", jsonTypeName(j)));
        onlyKeys(j, {"object", "component"}, where);
        out.object = target(j["object"], Where(where, ": ", "object"));
        const std::string& targetName = objectAt(out.object).name;
        if (j.contains("component")) {
            if (!j["component"].is_string()) fail(fmt::format("{}: component: expects a type name", where));
            out.component = j["component"].get<std::string>();
            if (out.component != "Transform" && !TypeRegistry::instance().find(out.component))
                fail(fmt::format("{}: unknown component type \"{}\"", where, out.component));
            if (!hasComponent(out.object, out.component))
                fail(fmt::format("{}: object \"{}\" has no {}", where, targetName, out.component));
        } else if (kind == FieldKind::ComponentRef && checkable(refType) && !hasComponent(out.object, refType)) {
            fail(fmt::format("{}: object \"{}\" has no {}", where, targetName, refType));
        }
    }

    // Reads the calls of an event and checks each one completely: the target object exists, it has
    // the component, the type has the method, and an argument is given exactly when the method
    // takes one. Null gives an event without calls.
    void readEvent(const json& j, const Where& where, FileValue& out) {
        out.kind = FileValue::Kind::Calls;
        if (j.is_null()) return;
        if (!j.is_array()) wrongKind(j, FieldKind::Event, where);
        for (std::size_t i = 0; i < j.size(); ++i) {
            const Where at(where, i);
            const json& cj = j[i];
            if (!cj.is_object()) fail(fmt::format("{}: expects a call {{\"target\", \"component\", \"method\"}}", at));
            onlyKeys(cj, {"target", "component", "method", "argument"}, at);
            for (const char* key : {"target", "component", "method"})
                if (!cj.contains(key)) fail(fmt::format("{}: no \"{}\"", at, key));
            if (!cj["component"].is_string() || !cj["method"].is_string())
                fail(fmt::format("{}: \"component\" and \"method\" expect text", at));
            FileCall call;
            call.target = target(cj["target"], Where(at, ": ", "target"));
            call.component = cj["component"].get<std::string>();
            call.method = cj["method"].get<std::string>();
            const TypeInfo* type = TypeRegistry::instance().find(call.component);
            if (!type) fail(fmt::format("{}: unknown component type \"{}\"", at, call.component));
            const auto& targetName = objectAt(call.target).name;
            if (!hasComponent(call.target, call.component))
                fail(fmt::format("{}: object \"{}\" has no {}", at, targetName, call.component));
            const MethodInfo* method = type->method(call.method);
            if (!method) fail(fmt::format("{}: {} has no callable method \"{}\"", at, call.component, call.method));
            const bool given = cj.contains("argument");
            if (method->hasArgument && !given)
                fail(fmt::format("{}: {}.{} needs an argument ({})", at, call.component, call.method,
                                 kindName(method->argumentKind)));
            if (!method->hasArgument && given)
                fail(fmt::format("{}: {}.{} takes no argument", at, call.component, call.method));
            if (given) {
                FieldKind k = method->argumentKind;
                if (k == FieldKind::Event || k == FieldKind::List)
                    fail(fmt::format("{}: {}.{} takes an argument that files cannot give", at, call.component,
                                     call.method));
                // The empty type name means that a component reference given as an argument is not
                // checked against a required type. The argument list holds one value at most.
                call.argument.push_back(convert(cj["argument"], k, FieldKind::Int, {}, Where(at, ": ", "argument")));
            }
            out.calls.push_back(std::move(call));
        }
    }

    std::string file_;
    bool templateFile_;
    // Kept as a reference, so the caller's rules must outlive the parser; the same holds for the
    // scene behind scene_.
    const SceneRules& rules_;
    const SceneDocument* scene_;                      // the scene a part joins; nullptr otherwise
    std::unordered_map<std::string, int> sceneNames_; // its objects by name; -1: more than one
    std::shared_ptr<SceneDocument> doc_;
    std::unordered_map<int, std::size_t> idToIndex_;
    std::vector<const json*> sources_;
    std::vector<std::vector<std::size_t>> slots_; // per object: where its file components went
    const json* objectsJson_ = nullptr;
};

} // namespace


namespace {

// Function-local statics are built on first use, so an expander can be added during the static
// initialisation of another source file, whatever the order. Callers of expanders() must hold this
// mutex while they use the list.
std::mutex& expandersMutex() {
    static std::mutex m;
    return m;
}

std::vector<std::pair<std::string, SceneExpander>>& expanders() {
    static std::vector<std::pair<std::string, SceneExpander>> list;
    return list;
}

void expand(SceneDocument& doc, const SceneRules& rules) {
    std::vector<std::pair<std::string, SceneExpander>> list;
    {
        std::lock_guard lock(expandersMutex());
        // Works on a copy so that the mutex is free while expanders run. An expander that called
        // addSceneExpander() under the lock would block itself, since std::mutex cannot be locked
        // twice by one thread.
        list = expanders();
    }
    // Types run in the order in which they were first added, and each search sees the document as
    // the earlier expanders left it.
    for (const auto& [type, run] : list) {
        // The first holder only: what an expansion puts in is never expanded again (a part
        // that holds the type too would otherwise put itself in without end).
        for (std::size_t i = 0; i < doc.objects.size(); ++i) {
            const auto& components = doc.objects[i].components;
            // `type` by name: the browser build's compiler captures no structured binding.
            if (std::any_of(components.begin(), components.end(),
                            [&type = type](const FileComponent& c) { return c.type == type; })) {
                run(doc, i, rules);
                // Leaving the loop is also needed for memory reasons: the expander may have
                // inserted objects, after which `components` can refer to storage that no longer
                // exists.
                break;
            }
        }
    }
}

// The text of a resource path ("scenes/demo.json") or an absolute file; nullopt with a
// message naming the path as given.
std::optional<std::string> readDocumentText(const std::string& path, std::string& error) {
    std::filesystem::path file;
    if (std::filesystem::path(path).is_absolute()) {
        file = path;
    } else if (auto found = Resources::findFile(path, {"", ".json"})) {
        file = *found;
    } else {
        error = Resources::isSafePath(path) ? fmt::format("{}: no such file in the resource folders", path)
                                            : fmt::format("{}: not a resource path (relative, no \"..\")", path);
        return std::nullopt;
    }
    std::string why;
    auto text = readInputFile(file, InputLimits::maxDocumentBytes, why);
    if (!text) {
        // The message names the file as the caller gave it, not where it was found.
        error = path + why.substr(file.string().size());
        return std::nullopt;
    }
    return text;
}

} // namespace

// Keeps one expander per component type. Adding a type again replaces its function but leaves it
// at its old place in the running order.
void addSceneExpander(std::string componentType, SceneExpander expander) {
    std::lock_guard lock(expandersMutex());
    for (auto& [type, run] : expanders())
        if (type == componentType) {
            run = std::move(expander);
            return;
        }
    expanders().emplace_back(std::move(componentType), std::move(expander));
}

std::shared_ptr<SceneDocument> parseSceneDocument(std::string_view text, std::string file, bool templateFile,
                                                  std::string& error, const SceneRules& rules) {
    Parser parser(file, templateFile, rules);
    std::shared_ptr<SceneDocument> doc;
    if (!json_read::readJsonFile(file, error, [&] { doc = parser.parse(text); })) return nullptr;
    // Templates are left unexpanded, and parseScenePart() does not expand either; the expanders
    // run only on a whole scene, after its parse has succeeded.
    if (!templateFile) expand(*doc, rules);
    return doc;
}

std::shared_ptr<SceneDocument> parseScenePart(std::string_view text, std::string file, const SceneDocument& scene,
                                              std::string& error, const SceneRules& rules) {
    Parser parser(file, false, rules, &scene);
    std::shared_ptr<SceneDocument> doc;
    if (!json_read::readJsonFile(file, error, [&] { doc = parser.parse(text); })) return nullptr;
    return doc;
}

std::shared_ptr<SceneDocument> readScenePart(const std::string& path, const SceneDocument& scene, std::string& error,
                                             const SceneRules& rules) {
    auto text = readDocumentText(path, error);
    if (!text) return nullptr;
    return parseScenePart(*text, path, scene, error, rules);
}

namespace {

// Moves every reference of a value as the objects it names move.
template <class Move>
void moveReferences(FileValue& v, const Move& move) {
    if (v.kind == FileValue::Kind::Reference && v.object != -1) v.object = move(v.object);
    for (FileValue& item : v.items) moveReferences(item, move);
    for (FileCall& call : v.calls) {
        if (call.target != -1) call.target = move(call.target);
        for (FileValue& a : call.argument) moveReferences(a, move);
    }
}

template <class Move>
void moveObjectReferences(FileObject& o, const Move& move) {
    for (FileComponent& c : o.components)
        for (FileField& f : c.fields) moveReferences(f.value, move);
}

} // namespace

// Puts the part's objects in before position `at` and renumbers both sides. Example with 10 scene
// objects, a part of 3, at 4 and parent 1: the part takes positions 4 to 6, its roots get parent
// 1, and the scene's old object 4 becomes 7. The part is taken by value, so on a refusal the scene
// is still as it was.
bool insertScenePart(SceneDocument& scene, std::size_t at, SceneDocument part, int parent, PartRoots roots,
                     std::string& error) {
    const int n = static_cast<int>(part.objects.size());
    const int first = static_cast<int>(at);
    // `parent` has to sit before the insertion point, which keeps parents ahead of their children
    // in the joined list. A negative parent leaves the part's roots as roots of the scene.
    if (at > scene.objects.size() || parent >= first) {
        error = fmt::format("{}: cannot go in at {} under object {} of {}", part.file, at, parent, scene.file);
        return false;
    }
    if (scene.objects.size() + part.objects.size() > SceneDocument::maxObjects) {
        error = fmt::format("{}: {} would then make more than {} objects (the limit)", part.file, scene.file,
                            SceneDocument::maxObjects);
        return false;
    }
    // Which of the part's objects go under `parent`: the first root's tree, or every root's.
    std::vector<char> under(part.objects.size(), 0);
    bool seenRoot = false;
    for (std::size_t i = 0; i < part.objects.size(); ++i) {
        const FileObject& o = part.objects[i];
        if (o.parent < 0) {
            under[i] = parent >= 0 && (roots == PartRoots::All || !seenRoot);
            seenRoot = true;
        } else {
            // One pass is enough: the parent comes earlier in the list, so its mark is already set
            // and the child simply takes it over.
            under[i] = under[static_cast<std::size_t>(o.parent)];
        }
    }
    // The depth that a root under `parent` gets; it is added to each object of that tree. Under a
    // parent of depth 2 a root goes from 0 to 3 and its child from 1 to 4.
    const int parentDepth = parent >= 0 ? scene.objects[static_cast<std::size_t>(parent)].depth + 1 : 0;
    for (std::size_t i = 0; i < part.objects.size(); ++i) {
        FileObject& o = part.objects[i];
        if (under[i]) o.depth += parentDepth;
        if (o.depth > Transform::maxDepth) {
            error = fmt::format("{}: object \"{}\" would be nested {} levels deep in {} (the limit is {})", part.file,
                                o.name, o.depth, scene.file, Transform::maxDepth);
            return false;
        }
        o.parent = o.parent >= 0 ? o.parent + first : (under[i] ? parent : -1);
        moveObjectReferences(o, [&](int p) {
            if (p >= 0) return p + first; // one of the part's own
            // A scene object named by the part is decoded to its old position and then moved if it
            // sits at or after the insertion point. With the numbers above, -8 stands for scene
            // object 6 and becomes 9, while -4 stands for object 2 and stays 2.
            const int s = scenePartReference(p);
            return s >= first ? s + n : s;
        });
    }
    const auto shift = [&](int p) { return p >= first ? p + n : p; };
    // The scene's own numbers are shifted before the insert. Done afterwards, the loop would also
    // meet the part's objects, whose parents and references are already final, and move them a
    // second time.
    for (FileObject& o : scene.objects) {
        if (o.parent >= first) o.parent += n;
        moveObjectReferences(o, shift);
    }
    scene.objects.insert(scene.objects.begin() + static_cast<std::ptrdiff_t>(at),
                         std::make_move_iterator(part.objects.begin()), std::make_move_iterator(part.objects.end()));
    return true;
}

std::shared_ptr<SceneDocument> readSceneDocument(const std::string& path, bool templateFile, std::string& error,
                                                 const SceneRules& rules) {
    auto text = readDocumentText(path, error);
    if (!text) return nullptr;
    return parseSceneDocument(*text, path, templateFile, error, rules);
}

} // namespace engine
