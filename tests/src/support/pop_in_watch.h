#pragma once
// For the minigames' controller tests: a game screen built in code (a Game object whose
// first child is a home screen) and a watch over a staged pop-in, frame by frame.

#include <algorithm>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/collider2d.h"
#include "src/minigames/home/game_controller_main.h"
#include "support/touch_world.h"

namespace testing_support {

/// A Game object (its component not added yet) whose child 0 is a home screen.
inline engine::GameObject* gameScreenWithHome(TouchWorld& w) {
    engine::GameObject* root = w.world.createObject("Game");
    w.world.createObject("Home", &root->transform())->addComponent<GameControllerMain>();
    return root;
}

/// Steps frames for `seconds` of game time.
inline void runFor(TouchWorld& w, double seconds) {
    const double end = engine::Time::time() + seconds;
    while (engine::Time::time() + 1e-9 < end) w.frame();
}

/// What one button went through during a pop-in, in seconds from its start.
struct PopInSeen {
    double activeAt = -1, colliderOnAt = -1;
    float scaleWhenActive = -1, peak = 0;
    bool colliderOnWhenActive = true;
};

/// Watches the buttons (each with a 2D collider) for one second of pop-in from `t0`.
inline std::vector<PopInSeen> watchPopIn(TouchWorld& w, const std::vector<engine::Handle<engine::Transform>>& buttons,
                                         double t0) {
    std::vector<PopInSeen> seen(buttons.size());
    while (engine::Time::time() < t0 + 1.0) {
        w.frame();
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            engine::Transform* b = buttons[i].get();
            auto* collider = b->gameObject().getComponent<engine::Collider2D>();
            if (seen[i].activeAt < 0 && b->gameObject().activeSelf()) {
                seen[i].activeAt = engine::Time::time() - t0;
                seen[i].scaleWhenActive = b->localScale().x;
                seen[i].colliderOnWhenActive = collider->enabled();
            }
            if (seen[i].activeAt >= 0 && seen[i].colliderOnAt < 0 && collider->enabled())
                seen[i].colliderOnAt = engine::Time::time() - t0;
            seen[i].peak = std::max(seen[i].peak, b->localScale().x);
        }
    }
    return seen;
}

} // namespace testing_support
