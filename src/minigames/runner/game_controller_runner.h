#pragma once
// The runner minigame: a parade walking over a scrolling meadow, with drum pads and
// animals that sound when touched (their own components do that). The controller stages
// the entrance of its buttons: when the runner starts they all hide; after 0.4 s each in
// turn appears with its collider off, swells to 1.2 and back with the pop-in sound, and
// becomes touchable 0.1 s later.

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/core/routine.h"
#include "src/game/minigame_base_controller.h"

namespace engine {
class Transform;
}

class GameControllerRunner : public MinigameBaseController {
public:
    /// Registered as "GameControllerRunner" (inherits "MinigameBaseController") with the
    /// fields below.
    static void registerType();

    /// The buttons, in pop-in order; each carries a 2D collider.
    std::vector<engine::Handle<engine::Transform>> gameObjectsButton;
    /// The pop-in sound.
    std::shared_ptr<engine::AudioClip> audioClipEnterButton;

    /// Shows the runner and its panel, hides the buttons and pops them in again.
    void Init() override;
    /// Hides the runner and its panel (ending the pop-in).
    void Exit() override;
    void start() override {}

    /// The staged pop-in.
    engine::Routine buttonsAnimation();

private:
    glm::vec3 originalScale_{1.0f, 1.0f, 1.0f};
};
