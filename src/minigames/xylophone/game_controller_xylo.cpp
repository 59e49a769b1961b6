/*
 * Pops a list of buttons in and then repeats a particle burst with its sound until stopped. Init
 * starts buttonsAnimation, whose stagedPopIn calls startBubbles at its end, and that starts
 * activeBubbles. Both routines run under names, which is how Exit reaches the endless one.
 */
#include "src/minigames/xylophone/game_controller_xylo.h"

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
    for (auto& button : gameObjectsButton)
        if (engine::Transform* t = button.get()) t->gameObject().setActive(false);
    startRoutine("buttonsAnimation", buttonsAnimation());
}

void GameControllerXylo::Exit() {
    setShown(false);
    // The loop in activeBubbles has no end of its own, so leaving has to stop it by name.
    stopRoutine("activeBubbles");
}

engine::Routine GameControllerXylo::buttonsAnimation() {
    // The bubbles start after the last bar's turn.
    return stagedPopIn(gameObjectsButton, originalScale_, audioClipEnterButton, PopInStyle::AllAtOnceFromNothing,
                       engine::Callback<>(this, &GameControllerXylo::startBubbles));
}

void GameControllerXylo::startBubbles() { startRoutine("activeBubbles", activeBubbles()); }

engine::Routine GameControllerXylo::activeBubbles() {
    for (;;) {
        // The burst comes before the wait, so the first one follows the pop-in at once. Without a
        // particle system the sound still plays.
        if (engine::ParticleSystem* bubbles = particleSystemBubbles.get()) bubbles->play();
        playAudioClip(audioClipBurstBubbles);
        co_await engine::waitForSeconds(engine::Random::range(kBubbleMinSeconds, kBubbleEndSeconds));
    }
}
