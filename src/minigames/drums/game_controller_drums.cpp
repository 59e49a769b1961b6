/*
 * Stages the drum kit's entrance and swings its struck cymbals. Init hides the pads and hands them
 * to the pop-in routine, while a strike enters swingCymbal by index and passes to rockBack when
 * the tip ends. Both halves store their tweens in swings_, where entry i belongs to cymbals[i], so
 * a new strike can stop whichever half is running.
 */
#include "src/minigames/drums/game_controller_drums.h"

#include <array>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/tween/tweens.h"
#include "src/game/instrument_key.h"

void GameControllerDrums::registerType() {
    engine::registerType<GameControllerDrums>("GameControllerDrums")
        .inherit<MinigameBaseController>()
        .field("gameObjectsButton", &GameControllerDrums::gameObjectsButton)
        .field("audioClipEnterButton", &GameControllerDrums::audioClipEnterButton)
        .field("cymbals", &GameControllerDrums::cymbals)
        .method("swingCymbal", &GameControllerDrums::swingCymbal);
}

void GameControllerDrums::Init() {
    setShown(true);
    for (auto& pad : gameObjectsButton)
        if (engine::Transform* t = pad.get()) t->gameObject().setActive(false);
    startRoutine("buttonsAnimation", buttonsAnimation());
}

void GameControllerDrums::Exit() { setShown(false); }

engine::Routine GameControllerDrums::buttonsAnimation() {
    // The stands and the rug stay; the pads grow onto them from nothing.
    return stagedPopIn(gameObjectsButton, originalScale_, audioClipEnterButton, PopInStyle::AllAtOnceFromNothing);
}

namespace {

/// The cymbal's own picture and its pushed picture (either may be missing).
std::array<engine::Transform*, 2> swingingParts(InstrumentKey& key) {
    // Slot 0 is never null, which lets swingCymbal hang its completion callback there.
    engine::GameObject* pushed = key.pushImage();
    return {&key.transform(), pushed ? &pushed->transform() : nullptr};
}

} // namespace

void GameControllerDrums::swingCymbal(int index) {
    // The sign test must come before the cast, which would turn -1 into a huge index. An empty
    // handle in range is logged like a bad index.
    InstrumentKey* key = index >= 0 && static_cast<std::size_t>(index) < cymbals.size() ? cymbals[index].get() : nullptr;
    if (!key) {
        engine::Log::error("{}: no cymbal {} to swing ({} cymbals)", name(), index, cymbals.size());
        return;
    }
    const auto i = static_cast<std::size_t>(index);
    if (swings_.size() < cymbals.size()) swings_.resize(cymbals.size());
    // Only this cymbal's swing is replaced: its pop-in swell (a scale tween) plays on.
    for (auto& handle : swings_[i]) handle.kill();
    const auto parts = swingingParts(*key);
    // The target angle is absolute, so a cymbal struck again at -4 degrees goes to -9, not -13.
    for (std::size_t p = 0; p < parts.size(); ++p)
        if (parts[p])
            swings_[i][p] = engine::tween::localRotateTo(*parts[p], {0.0f, 0.0f, -kSwingDegrees}, kTipSeconds)
                                .setEase(engine::Ease::OutQuad);
    // Both parts tip together; the picture's tween brings both back.
    swings_[i][0].onComplete(engine::Callback<>::owned(this, [this, i] { rockBack(i); }));
}

void GameControllerDrums::rockBack(std::size_t index) {
    // Looked up afresh, since the key may have gone or the list shrunk during the tip.
    InstrumentKey* key = index < cymbals.size() ? cymbals[index].get() : nullptr;
    if (!key) return;
    const auto parts = swingingParts(*key);
    for (std::size_t p = 0; p < parts.size(); ++p)
        if (parts[p])
            swings_[index][p] = engine::tween::localRotateTo(*parts[p], {0.0f, 0.0f, 0.0f}, kRockSeconds)
                                    .setEase(engine::Ease::OutElastic);
}
