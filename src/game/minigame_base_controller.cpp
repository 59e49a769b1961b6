/*
 * Shared behaviour for minigame controllers: playing a clip, showing and hiding, and bringing
 * buttons in one by one. The coroutine stagedPopIn drives most of it: at each button's turn it
 * calls popInScale for the swell and playAudioClip for the sound, and it uses setButtonCollider to
 * hold back touches where the style asks for that. Buttons are reached through handles, and an
 * empty one is skipped.
 */
#include "src/game/minigame_base_controller.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/physics/collider2d.h"
#include "engine/tween/tweens.h"

void MinigameBaseController::registerType() {
    engine::registerType<MinigameBaseController>("MinigameBaseController")
        .field("minigamePanel", &MinigameBaseController::minigamePanel)
        .method("Init", &MinigameBaseController::Init)
        .method("Restart", &MinigameBaseController::Restart)
        .method("Exit", &MinigameBaseController::Exit);
}

void MinigameBaseController::start() { audioSource = getComponent<engine::AudioSource>(); }

float MinigameBaseController::playAudioClip(const std::shared_ptr<engine::AudioClip>& audioClip) {
    // Found on demand: controllers may play sounds before their own first frame.
    if (!audioSource) audioSource = getComponent<engine::AudioSource>();
    engine::AudioSource* source = audioSource.get();
    if (!source) {
        engine::Log::error("{}: {} has no AudioSource to play a clip on", name(), typeName());
        return 0.0f;
    }
    source->clip = audioClip;
    // A null clip is still assigned and played; the result is then 0, with no error logged here.
    source->play();
    return source->clip ? source->clip->length() : 0.0f;
}

void MinigameBaseController::setShown(bool shown) {
    gameObject().setActive(shown);
    if (engine::GameObject* panel = minigamePanel.get()) panel->setActive(shown);
}

engine::Routine MinigameBaseController::stagedPopIn(const std::vector<engine::Handle<engine::Transform>>& buttons,
                                                   glm::vec3 restingScale, std::shared_ptr<engine::AudioClip> sound,
                                                   PopInStyle style, engine::Callback<> then) {
    // With three buttons the turns start at about 0.4, 0.5 and 0.6 s, and `then` runs at about 0.7
    // s; with no buttons it runs right after this wait.
    co_await engine::waitForSeconds(0.4);
    if (style == PopInStyle::AllAtOnceFromNothing)
        for (auto& button : buttons)
            if (engine::Transform* t = button.get()) {
                // Zeroed before activation, so the button does not show at its old size ahead of
                // its turn.
                t->setLocalScale(glm::vec3(0.0f));
                t->gameObject().setActive(true);
                setButtonCollider(*t, false);
            }
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (engine::Transform* t = buttons[i].get()) {
            if (style != PopInStyle::AllAtOnceFromNothing) t->gameObject().setActive(true);
            if (style == PopInStyle::TouchableAfterItsTurn) setButtonCollider(*t, false);
            popInScale(*t, restingScale);
            playAudioClip(sound);
        }
        // An empty handle still uses up its 0.1 s, so the other buttons keep their timing.
        co_await engine::waitForSeconds(0.1);
        // Looked up afresh, because the button may have been destroyed during the wait.
        if (style != PopInStyle::Touchable)
            if (engine::Transform* t = buttons[i].get()) setButtonCollider(*t, true);
    }
    if (then) then();
}

void MinigameBaseController::popInScale(engine::Transform& button, const glm::vec3& originalScale) {
    const glm::vec3 rest(originalScale.x, originalScale.y, 0.0f);
    const glm::vec3 punch(originalScale.x + 0.2f, originalScale.y + 0.2f, 0.0f);
    engine::Transform* t = &button;
    // The way back starts only when the swell completes: a resting x of 1 goes to 1.2, then to 1
    // again.
    engine::tween::scaleTo(button, punch, 0.1f)
        .onComplete(engine::Callback<>::owned(t, [t, rest] { engine::tween::scaleTo(*t, rest, 0.1f); }));
}

void MinigameBaseController::setButtonCollider(engine::Transform& button, bool enabled) {
    engine::Collider2D* collider = button.gameObject().getComponent<engine::Collider2D>();
    if (!collider) {
        engine::Log::error("{}: a pop-in button needs a 2D collider", button.gameObject().name());
        return;
    }
    collider->setEnabled(enabled);
    if (engine::Trace::enabled())
        engine::Trace::emit("minigame.collider",
                            {{"object", std::string_view(button.gameObject().name())}, {"enabled", enabled}});
}
