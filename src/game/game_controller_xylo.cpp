/*
 * Runs the entrance and the bubbles as two chained routines. Init starts the first, which animates
 * the bars one by one with the base class's scale, sound and collider helpers, and its last act is
 * to start the second, which loops until Exit stops it. Both sounds go through the base class's
 * single audio source.
 */
#include "src/game/game_controller_xylo.h"

#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/particles/particle_system.h"

void GameControllerXylo::registerType() {
    engine::registerType<GameControllerXylo>("GameControllerXylo")
        .inherit<MinigameBaseController>()
        .field("gameObjectsButton", &GameControllerXylo::gameObjectsButton)
        .field("particleSystemBubbles", &GameControllerXylo::particleSystemBubbles)
        .field("audioClipEnterButton", &GameControllerXylo::audioClipEnterButton)
        .field("audioClipBurstBubbles", &GameControllerXylo::audioClipBurstBubbles);
}

void GameControllerXylo::Init() {
    setShown(true);
    // The routine waits 0.4 s before it touches the bars, so without this step bars left active by
    // an earlier visit would show during that wait.
    for (auto& button : gameObjectsButton)
        if (engine::Transform* t = button.get()) t->gameObject().setActive(false);
    startRoutine("buttonsAnimation", buttonsAnimation());
}

void GameControllerXylo::Exit() {
    setShown(false);
    stopRoutine("activeBubbles");
}

engine::Routine GameControllerXylo::buttonsAnimation() {
    co_await engine::waitForSeconds(0.4);
    // All bars present at once but invisible and untouchable; each grows in at its turn.
    for (auto& button : gameObjectsButton)
        if (engine::Transform* t = button.get()) {
            t->setLocalScale(glm::vec3(0.0f));
            t->gameObject().setActive(true);
            setButtonCollider(*t, false);
        }
    for (std::size_t i = 0; i < gameObjectsButton.size(); ++i) {
        if (engine::Transform* t = gameObjectsButton[i].get()) {
            popInScale(*t, originalScale_);
            playAudioClip(audioClipEnterButton);
        }
        // As long as the first leg of the swell: a bar becomes touchable about when it peaks, and
        // the next one starts while it shrinks back. With five bars the last is ready about 0.9 s
        // after Init.
        co_await engine::waitForSeconds(0.1);
        // Fetched again, since the bar may have gone during the wait.
        if (engine::Transform* t = gameObjectsButton[i].get()) setButtonCollider(*t, true);
    }
    startRoutine("activeBubbles", activeBubbles());
}

engine::Routine GameControllerXylo::activeBubbles() {
    for (;;) {
        if (engine::ParticleSystem* bubbles = particleSystemBubbles.get()) bubbles->play();
        playAudioClip(audioClipBurstBubbles);
        co_await engine::waitForSeconds(engine::Random::range(kBubbleMinSeconds, kBubbleEndSeconds));
    }
}
