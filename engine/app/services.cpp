#include "engine/app/services.h"

#include "engine/analytics/analytics.h"
#include "engine/core/assert.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/data/settings.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_system.h"
#include "engine/render/camera.h"
#include "engine/render/render_lists.h"
#include "engine/render/render_system.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/contact_road.h"
#include "engine/ui/ui_system.h"

namespace engine {

Services addDefaultServices(World& world, ServiceOptions options) {
    TB_ASSERT(world.findService<RenderLists>() == nullptr, "a world's services are assembled once");
    Services s;
    if (world.findService<RenderLists>()) return s;
    s.renderLists = world.addService<RenderLists>();
    s.renderLists->setSortingLayers(std::move(options.sortingLayers));
    s.settings = options.settingsFile.empty() ? world.addService<Settings>()
                                              : world.addService<Settings>(std::move(options.settingsFile));
    s.analytics = world.addService<Analytics>(); // events beside the stored settings
    s.http = world.addService<HttpSettings>(options.http);
    world.setScreenSize(options.screenWidth, options.screenHeight);
    if (options.display) world.setScreenSize(options.display->width(), options.display->height());

    // The order of the frame: input is read first and the contact road takes it at once,
    // physics steps before the components' updates, tweens run after them, then drawing and
    // the UI over it, then the audio.
    if (options.input) {
        s.input = world.addSystem<InputSystem>();
        s.contacts = world.addSystem<ContactRoad>();
    }
    if (options.physics) s.physics = world.addSystem<PhysicsSystem>(options.gravity);
    if (options.tweens) s.tweens = world.addSystem<TweenSystem>();
    if (options.display) s.render = world.addSystem<RenderSystem>(std::move(options.display));
    if (options.ui) s.ui = world.addSystem<UiSystem>();
    if (options.audio) {
        s.audio = world.addSystem<AudioSystem>(*options.audio, options.audioSettings, std::move(options.audioDevice));
        // A sound's place on the screen is where the main camera shows its object.
        s.audio->setScreenPlace([](const GameObject& object) -> std::optional<float> {
            const Camera* camera = Camera::main();
            if (!camera) return std::nullopt;
            return 2.0f * camera->worldToViewportPoint(object.transform().position()).x - 1.0f;
        });
    }
    return s;
}

} // namespace engine
