#include "src/animation/parade.h"

#include "engine/core/game_object.h"
#include "engine/core/trace.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "src/animation/procedural_motion.h"
#include "src/animation/scene_tools.h"

void Parade::registerType() {
    engine::registerType<Parade>("Parade").field("walkers", &Parade::walkers).field("spacing", &Parade::spacing);
}

void Parade::onEnable() {
    // Placed at once, so that a walker left half-way on the last visit does not show there
    // for a frame; placed again once the frame has begun, when every walker has made its
    // start step (which puts it on its first way-point) and the camera is fitted.
    placeAll();
    startRoutine("walkIn", walkIn());
}

void Parade::placeAll() {
    for (auto& ref : walkers) {
        FollowPoints* walker = ref.get();
        if (!walker) continue;
        walker->Stop();
        engine::GameObject& object = walker->gameObject();
        TakeOutGameObject::Right(&object);
        if (!walker->points.empty())
            if (engine::GameObject* first = walker->points.front().get())
                first->transform().setPosition(object.transform().position());
    }
}

engine::Routine Parade::walkIn() {
    co_await engine::nextFrame();
    placeAll();
    for (std::size_t i = 0; i < walkers.size(); ++i) {
        if (i > 0) co_await engine::waitForSeconds(spacing);
        if (FollowPoints* walker = walkers[i].get()) {
            walker->Play();
            engine::Trace::emit("parade.walk", {{"object", walker->gameObject().name()},
                                                {"x", walker->transform().position().x}});
        }
    }
}
