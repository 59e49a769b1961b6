#pragma once
// Follows one touch on its scene object through the shared plain dispatcher
// (TouchHandler::instance) and turns it into editor-wired events:
//   idle     + began on the object         -> tracking, onTouchBegan
//   tracking + pressed on the object       -> onTouchPressed (every held frame)
//   tracking + pressed elsewhere / nothing -> idle, onTouchEnded
//   tracking + ended on the object         -> idle, onTouchEnded then onTouchClick
//   tracking + ended elsewhere / nothing   -> idle, onTouchEnded (no click)
// "On the object" is a point query whose hit bears the object's name. Pressed and ended
// events of fingers other than the tracked one are ignored. The scene dump shows the
// tracked finger (state TouchEvent.fingerId).

#include "engine/core/event.h"
#include "engine/core/component.h"
#include "engine/physics/raycast_hit2d.h"

class TouchEvent : public engine::Behaviour {
public:
    /// Registered as "TouchEvent": the four events.
    static void registerType();

    engine::Event onTouchBegan;
    engine::Event onTouchPressed;
    engine::Event onTouchEnded;
    engine::Event onTouchClick;
    /// The latest point query.
    engine::RaycastHit2D raycastHit2D;
    /// The finger being tracked; -1 when idle.
    int fingerId = -1;

    void start() override;
    void onDestroy() override;
    void dumpState(std::vector<engine::TraceField>& out) const override;

private:
    void touchBegan(int id, glm::vec2 position);
    void touchPressed(int id, glm::vec2 position);
    void touchEnded(int id, glm::vec2 position);
};
