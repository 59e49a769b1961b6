#pragma once
// The xylophone minigame. Its bars are InstrumentKeys that sound by themselves; the
// controller stages their entrance and then blows bubbles. When the xylophone starts,
// every bar hides; after 0.4 s all of them are there at once but at scale 0 and with their
// colliders off, then each in turn swells to 1.2 and back to 1 with the pop-in sound and
// becomes touchable 0.1 s later. Once the last one is in, a burst of bubbles with its
// sound comes at once and again every 4, 5, 6 or 7 whole seconds until the xylophone exits.

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/core/routine.h"
#include "src/game/minigame_base_controller.h"

namespace engine {
class ParticleSystem;
class Transform;
} // namespace engine

class GameControllerXylo : public MinigameBaseController {
public:
    /// Registered as "GameControllerXylo" (inherits "MinigameBaseController") with the
    /// fields below.
    static void registerType();

    /// The buttons (the bars), in pop-in order; each carries a 2D collider.
    std::vector<engine::Handle<engine::Transform>> gameObjectsButton;
    /// The bubble burst.
    engine::Handle<engine::ParticleSystem> particleSystemBubbles;
    /// The pop-in sound.
    std::shared_ptr<engine::AudioClip> audioClipEnterButton;
    /// The bubble-burst sound.
    std::shared_ptr<engine::AudioClip> audioClipBurstBubbles;

    /// Whole seconds between bursts: drawn from [kBubbleMinSeconds, kBubbleEndSeconds).
    static constexpr int kBubbleMinSeconds = 4;
    static constexpr int kBubbleEndSeconds = 8;

    /// Shows the xylophone and its panel, hides the bars and pops them in again.
    void Init() override;
    /// Hides the xylophone and its panel (ending the pop-in) and stops the bubbles.
    void Exit() override;
    void start() override {}

    /// The staged pop-in; starts activeBubbles after the last bar.
    engine::Routine buttonsAnimation();
    void startBubbles();
    /// Endless: a burst with its sound, then a wait of 4 to 7 whole seconds.
    engine::Routine activeBubbles();

private:
    glm::vec3 originalScale_{1.0f, 1.0f, 1.0f};
};
