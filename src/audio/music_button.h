#pragma once
// MusicButton: the grown-ups' music switch. toggle() switches the process-wide music
// (MusicManager::instance) on or off, and the button's picture follows the music's state
// every frame: `spriteOn` while it is on, `spriteOff` while it is off, on the object's sprite
// renderer (a button in the scene) or UI image (a button on a canvas). Wire a click or a
// touch event of the button to "toggle".

#include <memory>

#include "engine/core/component.h"
#include "engine/render/sprite.h"

class MusicButton : public engine::Behaviour {
public:
    /// Registered as "MusicButton": fields "spriteOn", "spriteOff"; method "toggle".
    static void registerType();

    std::shared_ptr<engine::Sprite> spriteOn;
    std::shared_ptr<engine::Sprite> spriteOff;

    /// Switches the music on or off (and stores the choice); nothing without a music manager.
    void toggle();
    /// Whether the music is on (false without a music manager).
    static bool musicOn();

protected:
    void update() override;
};
