#pragma once
// Follows one touch on its scene object through the shared plain dispatcher
// (TouchHandler::instance) and turns it into editor-wired events:
//   idle     + began on the object         -> tracking, onTouchBegan
//   tracking + pressed on the object       -> onTouchPressed (every held frame)
//   tracking + pressed elsewhere / nothing -> idle, onTouchEnded
//   tracking + ended on the object         -> idle, onTouchEnded then onTouchClick
//   tracking + ended elsewhere / nothing   -> keeps tracking
// "On the object" is a point query whose hit bears the object's name. Pressed and ended
// events of fingers other than the tracked one are ignored, until the tracked one has
// lifted: then the next pressed or ended event of any finger settles the tracking.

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

private:
    bool follows(int id) const;
    void track(int id);
    void touchBegan(int id, glm::vec2 position);
    void touchPressed(int id, glm::vec2 position);
    void touchEnded(int id, glm::vec2 position);

    bool fingerLifted_ = false; // the tracked finger lifted off the object
};
