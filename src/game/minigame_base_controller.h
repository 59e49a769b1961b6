#pragma once
// Base of every minigame controller: a component on one direct child of the Game object.
// Game calls Init() when the minigame is selected and Exit() when another one is. A new
// controller overrides Init() and Exit(); Restart() and the start step come from here.

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/core/callback.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class AudioSource;
class Transform;
} // namespace engine

class MinigameBaseController : public engine::Behaviour {
public:
    /// Registered as the abstract "MinigameBaseController": field "minigamePanel", methods
    /// "Init", "Restart", "Exit" (inherited by every controller).
    static void registerType();

    /// The minigame's own panel (its controls), shown while it runs.
    engine::Handle<engine::GameObject> minigamePanel;

    /// Makes the minigame visible and starts it.
    virtual void Init() = 0;
    /// Restarts the minigame. Nothing by default (no controller does anything here yet).
    virtual void Restart() {}
    /// Hides the minigame; deactivating its object ends its routines.
    virtual void Exit() = 0;

    /// Plays the clip on the controller's own audio source, replacing what it played, and
    /// returns the clip's length in seconds (0 without a clip or a source, logged).
    float playAudioClip(const std::shared_ptr<engine::AudioClip>& audioClip);

    /// Takes the audio source on the controller's object; a new controller needs no start
    /// step of its own. (The ones below replace it with an empty step; playAudioClip then
    /// finds the source on first use, so either way sounds play.)
    void start() override;

protected:
    /// Shows or hides the controller's object, then minigamePanel.
    void setShown(bool shown);
    /// How a staged pop-in brings its buttons in.
    enum class PopInStyle {
        /// Each button appears at its turn, touchable at once (the guitar).
        Touchable,
        /// Each appears at its turn with its collider off, on 0.1 s later (the runner).
        TouchableAfterItsTurn,
        /// All are present at once at scale 0 with their colliders off; each grows in at its
        /// turn and is touchable 0.1 s later (the xylophone).
        AllAtOnceFromNothing,
    };
    /// The staged pop-in every minigame plays when it opens, run as its "buttonsAnimation"
    /// routine: after 0.4 s each button in turn swells (popInScale) with the pop-in sound,
    /// 0.1 s apart; `then` runs after the last one's turn. `buttons` must outlive the routine
    /// (a field of the controller that runs it).
    engine::Routine stagedPopIn(const std::vector<engine::Handle<engine::Transform>>& buttons, glm::vec3 restingScale,
                                std::shared_ptr<engine::AudioClip> sound, PopInStyle style,
                                engine::Callback<> then = {});
    /// A button's pop-in swell: its local scale grows to the resting scale + 0.2 over 0.1 s,
    /// then goes back to it over 0.1 s (z 0 both times: buttons are flat pictures).
    static void popInScale(engine::Transform& button, const glm::vec3& originalScale);
    /// Switches the 2D collider of a pop-in button on or off (traced as "minigame.collider"),
    /// so a button cannot be touched before it has popped in.
    static void setButtonCollider(engine::Transform& button, bool enabled);

    engine::Handle<engine::AudioSource> audioSource;
};
