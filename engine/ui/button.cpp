/*
 * Keeps two lists of pointer ids, those that came down on the button and those over it, and
 * derives the state colour from their overlap and from interactable. The pointer handlers edit the
 * lists, and update() moves the tint towards the colour they imply. A click takes a separate path
 * through press(), which counts it and then runs onClick.
 */
#include "engine/ui/button.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/trace.h"
#include "engine/core/type_registry.h"
#include "engine/ui/graphic.h"

namespace engine {
namespace {
bool has(const std::vector<int>& v, int id) { return std::find(v.begin(), v.end(), id) != v.end(); }
void add(std::vector<int>& v, int id) {
    if (!has(v, id)) v.push_back(id);
}
Color towards(const Color& a, const Color& b, float k) {
    return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a + (b.a - a.a) * k};
}
} // namespace

Graphic* Button::graphic() const {
    // May still be nullptr when neither lookup finds one, so callers check before tinting.
    if (Graphic* g = targetGraphic.get()) return g;
    return gameObject().getComponent<Graphic>();
}

bool Button::isPressed() const {
    // One id has to be in both lists: finger 1 held but slid off and finger 2 merely hovering do
    // not add up to a press.
    return std::any_of(down_.begin(), down_.end(), [this](int id) { return has(inside_, id); });
}

Color Button::stateColor() const {
    if (!interactable) return disabledColor;
    return isPressed() ? pressedColor : normalColor;
}

void Button::applyTint(bool instant) {
    const Color goal = stateColor();
    // Also keeps a zero fadeDuration away from the division below.
    if (instant || fadeDuration <= 0.0f) {
        tint_ = goal;
    } else {
        // k is a share of the distance still left, not of the whole fade. With 0.08 s and frames
        // of 0.016 s it is 0.2, so red going from 1.0 to 0.78 passes 0.956, then 0.9208. The clamp
        // stops a long frame from overshooting.
        const float k = std::clamp(Time::unscaledDeltaTime() / fadeDuration, 0.0f, 1.0f);
        tint_ = towards(tint_, goal, k);
    }
    if (Graphic* g = graphic()) g->setTint(tint_);
}

void Button::awake() { applyTint(true); }

void Button::onDisable() {
    // Forgets held pointers, so a button enabled again does not start out pressed.
    down_.clear();
    inside_.clear();
    tint_ = normalColor;
    if (Graphic* g = graphic()) g->setTint(tint_);
}

void Button::update() {
    // Polling the colour picks up direct writes to the public fields, such as interactable, which
    // have no setter to react in.
    if (tint_ != stateColor()) applyTint(false);
}

void Button::onPointerDown(PointerEventData& data) {
    add(down_, data.pointerId);
    // Counts the pointer as over the button even if no enter came first; add() ignores an id
    // already listed.
    add(inside_, data.pointerId);
    // A press shows at once, while a release fades.
    if (interactable) applyTint(true);
}

void Button::onPointerUp(PointerEventData& data) {
    std::erase(down_, data.pointerId);
    applyTint(false);
}

void Button::onPointerEnter(PointerEventData& data) { add(inside_, data.pointerId); }

void Button::onPointerExit(PointerEventData& data) { std::erase(inside_, data.pointerId); }

void Button::onPointerClick(PointerEventData&) { press(); }

void Button::press() {
    if (!interactable || !isActiveAndEnabled()) return;
    // Counted before onClick runs, so a listener reading clickCount() sees this click included.
    ++clicks_;
    if (Trace::enabled()) Trace::emit("ui.click", {{"object", std::string_view(name())}});
    onClick.invoke();
}

void Button::registerType() {
    engine::registerType<Button>("Button")
        .field("interactable", &Button::interactable)
        .field("onClick", &Button::onClick)
        .field("targetGraphic", &Button::targetGraphic)
        .field("normalColor", &Button::normalColor)
        .field("pressedColor", &Button::pressedColor)
        .field("disabledColor", &Button::disabledColor)
        .field("fadeDuration", &Button::fadeDuration)
        .property<bool>("enabled", &Button::enabled, &Button::setEnabled)
        .method("press", &Button::press);
}

} // namespace engine
