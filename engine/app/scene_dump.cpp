/*
 * Turns the live world into one JSON document and writes it to a file. The writer opens the file
 * first and then has the document built, so a path that cannot be opened costs no scene walk. The
 * build gathers the cameras before the objects, because the boxes of renderers and colliders are
 * projected through one of them, and brings the UI layout up to date before rectangles are read
 * from it. The ordered JSON type keeps keys in the order they are set, so moving an assignment
 * moves the key in the output.
 */
#include "engine/app/scene_dump.h"

#include <cmath>
#include <fstream>
#include <limits>

#include "engine/app/trace_writer.h"
#include "engine/core/screen.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/text/label.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

using ojson = nlohmann::ordered_json;

// Walks up the parents and puts each name in front, so a Knob under Panel under Canvas gives
// "Canvas/Panel/Knob". Siblings with the same name get the same path, so a path need not be
// unique.
std::string pathOf(const GameObject& o) {
    std::string path = o.name();
    for (const Transform* t = o.transform().parent(); t; t = t->parent()) path = t->gameObject().name() + "/" + path;
    return path;
}

/// The screen rectangle [x, y, w, h] around a world box (its four corners in the box's
/// middle plane, so a rotated camera still gives the enclosing rectangle).
ojson screenRect(const Camera& camera, glm::vec3 min, glm::vec3 max) {
    const float z = (min.z + max.z) * 0.5f;
    // The limits start inside out, so the first corner replaces both. Corners landing at x 10 and
    // 30 end as x 10, width 20.
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (glm::vec3 corner : {glm::vec3(min.x, min.y, z), glm::vec3(max.x, min.y, z), glm::vec3(min.x, max.y, z),
                             glm::vec3(max.x, max.y, z)}) {
        glm::vec2 p(camera.worldToScreenPoint(corner));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // Widened to double before rounding, so that 12.346 is written as 12.35 without the tail of
    // digits a float would bring along.
    auto round2 = [](float v) { return std::round(static_cast<double>(v) * 100.0) / 100.0; };
    return ojson::array({round2(lo.x), round2(lo.y), round2(hi.x - lo.x), round2(hi.y - lo.y)});
}

ojson rectJson(const Rect& r) {
    auto round2 = [](float v) { return std::round(static_cast<double>(v) * 100.0) / 100.0; };
    return ojson::array({round2(r.x), round2(r.y), round2(r.width), round2(r.height)});
}

} // namespace

// Describes the world as it stands at the call; `frame` is only copied into the result. Without a
// main camera "view" is left out and no camera is marked as main.
ojson dumpScene(const World& world, std::uint64_t frame) {
    ojson out;
    out["frame"] = frame;
    out["screen"] = ojson::array({Screen::width(), Screen::height()});
    const Camera* mainCamera = Camera::main();
    std::vector<Camera*> cameras;
    Camera::camerasByDepth(world, cameras);
    ojson cameraList = ojson::array();
    for (const Camera* c : cameras) {
        // A braced list made only of pairs that start with a string becomes a JSON object; an
        // entry of another shape would turn the whole camera into an array.
        cameraList.push_back({{"name", c->name()},
                              {"path", pathOf(c->gameObject())},
                              {"main", c == mainCamera},
                              {"depth", c->depth},
                              {"orthographicSize", std::round(static_cast<double>(c->orthographicSize) * 10000.0) / 10000.0},
                              {"cullingMask", c->cullingMask},
                              {"viewport", rectJson(c->pixelRect())}});
        if (c->quarterTurn) cameraList.back()["quarterTurn"] = true; // named only when turned
    }
    out["cameras"] = std::move(cameraList);
    if (mainCamera) out["view"] = rectJson(mainCamera->pixelRect());
    auto round2 = [](float v) { return std::round(static_cast<double>(v) * 100.0) / 100.0; };
    // Pixels per world unit of the screen, which picks the copy of each picture drawn.
    out["screenDensity"] = round2(Texture::screenDensity());
    UiSystem* ui = world.findService<UiSystem>();
    // Done once before the loop, so the rectangles asked for below come from a current layout. A
    // world without a UI system skips this and gets no "uiRect".
    if (ui) ui->layoutIfNeeded();
    ojson objects = ojson::array();
    for (GameObject* o : world.objects()) {
        // Rectangles as seen by the main camera, or, for a layer it does not draw, by the
        // camera drawn last that does.
        const Camera* camera = mainCamera;
        // There is no break, so the last match in the depth-ordered list wins. When no camera
        // draws the layer, the main camera stays, or nullptr if there is none.
        if (!camera || !camera->drawsLayer(o->layer()))
            for (const Camera* c : cameras)
                if (c->drawsLayer(o->layer())) camera = c;
        ojson j;
        j["name"] = o->name();
        j["path"] = pathOf(*o);
        j["active"] = o->activeInHierarchy();
        j["activeSelf"] = o->activeSelf();
        j["tag"] = o->tag();
        j["layer"] = o->layer();
        ojson comps = ojson::array();
        ojson renderers = ojson::array();
        ojson colliders = ojson::array();
        ojson state = ojson::object();
        std::vector<TraceField> fields;
        for (auto& c : o->components()) {
            // The transform is left out because its position has a key of its own; components no
            // longer alive are not listed.
            if (!c->alive() || c.get() == &o->transform()) continue;
            std::string_view type = c->typeName();
            comps.push_back(type.empty() ? describeType(*c) : std::string(type));
            // The same list is reused for each component, so it has to be emptied before the next
            // one fills it.
            fields.clear();
            c->dumpState(fields);
            if (!fields.empty()) {
                // State is keyed by type name, so two components of one type on an object share a
                // single entry.
                ojson& own = state[type.empty() ? describeType(*c) : std::string(type)];
                for (const TraceField& f : fields) putTraceField(own, f);
            }
            // Disabled components are still listed with their state, but add no boxes and no
            // picture density.
            if (!c->isActiveAndEnabled()) continue;
            // Handled before the camera check, since the density of a picture needs no projection.
            // Only the first picture counts, and a later component with a density replaces the
            // value.
            if (auto* g = dynamic_cast<const Graphic*>(c.get())) {
                std::vector<Texture*> pictures;
                g->listTextures(pictures);
                if (!pictures.empty() && pictures.front()->chosenDensity() > 0)
                    j["pictureDensity"] = round2(pictures.front()->chosenDensity());
            }
            // With no camera at all there is nothing to project through, so both box lists stay
            // empty.
            if (!camera) continue;
            if (auto* r = dynamic_cast<const Renderer*>(c.get())) {
                Bounds b = r->worldBounds();
                renderers.push_back(screenRect(*camera, b.min(), b.max()));
                std::vector<Texture*> pictures;
                r->listTextures(pictures);
                if (!pictures.empty() && pictures.front()->chosenDensity() > 0)
                    j["pictureDensity"] = round2(pictures.front()->chosenDensity());
            } else if (auto* col = dynamic_cast<const Collider2D*>(c.get())) {
                Bounds b = col->worldBounds();
                colliders.push_back(screenRect(*camera, b.min(), b.max()));
            }
        }
        j["components"] = std::move(comps);
        glm::vec3 p = o->transform().position();
        // Rounded to a tenth of a thousandth of a unit, so the dump reads 1.2 and not 1.2000000476837158.
        auto round4 = [](float v) { return std::round(static_cast<double>(v) * 10000.0) / 10000.0; };
        j["position"] = ojson::array({round4(p.x), round4(p.y), round4(p.z)});
        // Both box lists are written even when empty, whereas "state" appears only when some
        // component reported a field.
        j["renderers"] = std::move(renderers);
        j["colliders"] = std::move(colliders);
        if (!state.empty()) j["state"] = std::move(state);
        // UI elements: the screen box of the rectangle (under an enabled canvas), and the text
        // of every label, so tests can find and press them.
        if (ui && o->activeInHierarchy())
            if (const auto* rt = o->getComponent<RectTransform>())
                if (auto r = ui->screenRect(*rt)) j["uiRect"] = rectJson(*r);
        // Text is written for inactive objects too, unlike "uiRect"; a Label is taken before a
        // WorldLabel.
        if (const auto* label = o->getComponent<Label>())
            j["text"] = label->text;
        else if (const auto* worldLabel = o->getComponent<WorldLabel>())
            j["text"] = worldLabel->text;
        objects.push_back(std::move(j));
    }
    out["objects"] = std::move(objects);
    return out;
}

// Returns false with a message in `error` when the file cannot be written; on success `error` is
// left untouched. An existing file is replaced.
bool writeSceneDump(const World& world, std::uint64_t frame, const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    // The error code keeps this call from throwing; if the folder cannot be made, opening the file
    // fails and gives the message.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    // Names and texts may hold bytes that are not valid UTF-8; the replace handler puts a
    // substitute character there, where the default would throw.
    if (out) out << dumpScene(world, frame).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    if (!out) {
        error = "--dump-scene " + file.string() + ": cannot be written";
        return false;
    }
    return true;
}

} // namespace engine
