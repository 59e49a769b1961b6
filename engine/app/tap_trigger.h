#pragma once
// A small engine component for demo and test scenes: fires its editor-wired event when a
// finger comes down (or the primary mouse button is pressed) on a collider of its own
// scene object: the collider under the contact, as the contact road found it. Held input
// holds it like every reader. Scenes wire onTap to AudioSource.play, ParticleSystem.play
// and the like.

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine {

class TapTrigger : public Behaviour {
public:
    static void registerType();

    /// Fired once per touch that begins on the object (and per mouse press on it).
    Event onTap;
    /// Whether mouse presses count as taps.
    bool mouse = true;
    /// Taps so far (tests, traces).
    int taps() const { return taps_; }

    void update() override;

private:
    int taps_ = 0;
};

} // namespace engine
