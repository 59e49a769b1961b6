/*
 * Answers static input queries by looking up the current world's InputSystem anew on every call.
 * No pointer to it is kept, so a change of world shows at the next query. Where there is no world
 * or no system, each query has its own fallback.
 */
#include "engine/input/input.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"

namespace engine {
namespace {

const InputSystem* current() {
    World* w = World::currentOrNull();
    return w ? w->findService<InputSystem>() : nullptr;
}

// Lives as long as the program, so touches() can return a reference even without a system.
const std::vector<Touch> noTouches;

} // namespace

int Input::touchCount() { return static_cast<int>(touches().size()); }

const std::vector<Touch>& Input::touches() {
    const InputSystem* s = current();
    return s ? s->touches() : noTouches;
}

// Returns a copy, so the result outlives the frame, unlike the list from touches(). The negative
// test comes first, since the cast below would turn -1 into a huge index.
Touch Input::getTouch(int index) {
    const auto& list = touches();
    if (index < 0 || index >= static_cast<int>(list.size())) {
        Log::error("input: no touch {} (this frame has {})", index, list.size());
        return {};
    }
    return list[static_cast<std::size_t>(index)];
}

bool Input::getMouseButtonDown(int button) {
    const InputSystem* s = current();
    return s && s->mouseButtonDown(button);
}

bool Input::getMouseButton(int button) {
    const InputSystem* s = current();
    return s && s->mouseButton(button);
}

bool Input::getMouseButtonUp(int button) {
    const InputSystem* s = current();
    return s && s->mouseButtonUp(button);
}

glm::vec3 Input::mousePosition() {
    const InputSystem* s = current();
    return s ? s->mousePosition() : glm::vec3(0.0f);
}

bool Input::isDesktopDevelopmentRun() {
    const InputSystem* s = current();
    // The build decides here, so a system's setDesktopDevelopmentRun has no effect on this
    // fallback.
    return s ? s->isDesktopDevelopmentRun() : InputSystem::desktopBuild();
}

bool Input::held() {
    const InputSystem* s = current();
    return s && s->held();
}

int Input::deviceLanguage() {
    const InputSystem* s = current();
    return s ? s->deviceLanguage() : DeviceLanguage::fromPlatform();
}

} // namespace engine
