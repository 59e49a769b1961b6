#pragma once
// The drum kit minigame. Its drums and cymbals are InstrumentKeys that sound by themselves
// (each finger that lands on a pad, or slides onto it, restarts its sound); the controller
// stages their entrance and makes the cymbals swing. When the kit opens every pad hides;
// after 0.4 s all of them are there at once at scale 0 with their colliders off, then each
// in turn swells to 1.2 and back to 1 with the pop-in sound and becomes touchable 0.1 s
// later. A struck cymbal tips away from the stick and rocks back to rest
// (swingCymbal, wired to the cymbal key's onPressBegan).

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/core/routine.h"
#include "engine/tween/tween_handle.h"
#include "src/game/minigame_base_controller.h"

namespace engine {
class Transform;
}
class InstrumentKey;

class GameControllerDrums : public MinigameBaseController {
public:
    /// Registered as "GameControllerDrums" (inherits "MinigameBaseController") with the
    /// fields below and the method "swingCymbal" (int).
    static void registerType();

    /// The pads, in pop-in order; each carries a 2D collider.
    std::vector<engine::Handle<engine::Transform>> gameObjectsButton;
    /// The pop-in sound.
    std::shared_ptr<engine::AudioClip> audioClipEnterButton;
    /// The cymbals' keys, by the index swingCymbal takes.
    std::vector<engine::Handle<InstrumentKey>> cymbals;

    /// How far a struck cymbal tips (degrees about z, clockwise), and how long it takes to
    /// tip and to rock back to rest (seconds).
    static constexpr float kSwingDegrees = 9.0f;
    static constexpr float kTipSeconds = 0.07f;
    static constexpr float kRockSeconds = 0.6f;

    /// Shows the kit and its panel, hides the pads and pops them in again.
    void Init() override;
    /// Hides the kit and its panel (ending the pop-in).
    void Exit() override;
    void start() override {}

    /// The staged pop-in.
    engine::Routine buttonsAnimation();
    /// Cymbal `index` (of `cymbals`) tips and rocks back to rest, its picture and its pushed
    /// picture alike (a cymbal rests at rotation 0). Struck again while it swings, it tips again from where it is, so it
    /// always comes back to rest, never further round. An index out of range is logged.
    void swingCymbal(int index);

private:
    void rockBack(std::size_t index);

    glm::vec3 originalScale_{1.0f, 1.0f, 1.0f};
    /// The swing tweens of each cymbal: its picture's and its pushed picture's.
    std::vector<std::array<engine::TweenHandle, 2>> swings_;
};
