#pragma once
// A button: a UI element that fires onClick when a pointer that came down on it lifts over
// it (a finger that slides off before lifting does not click; one that drags a scroll list
// does not either). While a pointer holds it and is over it, its target graphic is tinted
// pressedColor; a button that is not interactable is tinted disabledColor and never clicks.
// Each click that fires writes the trace event "ui.click" with the object's name.

#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/pointer_events.h"

namespace engine {

class Graphic;

class Button : public Behaviour,
               public PointerDownHandler,
               public PointerUpHandler,
               public PointerEnterHandler,
               public PointerExitHandler,
               public PointerClickHandler {
public:
    /// Registered as "Button": interactable, onClick, targetGraphic, normalColor,
    /// pressedColor, disabledColor, fadeDuration, enabled; method "press".
    static void registerType();

    bool interactable = true;
    Event onClick;
    /// The graphic that shows the state; empty: the Graphic on the same object.
    Handle<Graphic> targetGraphic;
    Color normalColor = Color::white();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    /// Seconds the tint takes to reach a new state's colour (0: at once).
    float fadeDuration = 0.08f;

    /// Fires onClick as a click would (if interactable and active).
    void press();
    /// A pointer holds the button and is over it.
    bool isPressed() const;
    /// Clicks fired so far.
    int clickCount() const { return clicks_; }

    void awake() override;
    void onDisable() override;
    void update() override;

    void onPointerDown(PointerEventData& data) override;
    void onPointerUp(PointerEventData& data) override;
    void onPointerEnter(PointerEventData& data) override;
    void onPointerExit(PointerEventData& data) override;
    void onPointerClick(PointerEventData& data) override;

private:
    Graphic* graphic() const;
    Color stateColor() const;
    void applyTint(bool instant);

    std::vector<int> down_;   // pointers that came down on the button and have not lifted
    std::vector<int> inside_; // pointers over it
    Color tint_ = Color::white();
    int clicks_ = 0;
};

} // namespace engine
