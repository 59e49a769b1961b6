// The parade's controller: each drum pad appears at its turn, from the scale it was hidden
// with, and is touchable 0.1 s after its turn began.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/time.h"
#include "src/game/game.h"
#include "src/minigames/runner/game_controller_runner.h"
#include "support/key_rig.h"
#include "support/pop_in_watch.h"

using testing_support::KeyRig;
using testing_support::makeNote;
using testing_support::TouchWorld;

namespace {

// One frame at 60 per second: the tolerance for times that can only be observed on frame
// boundaries.
constexpr double kFrame = 1.0 / 60.0;

// Selects the runner as a player would, records each pad's entrance with watchPopIn, and then
// checks the recorded times and scales.
TEST(RunnerTest, EachPadPopsInAtItsTurnAndIsTouchableATenthLater) {
    TouchWorld w;
    KeyRig rig(w);
    w.world.addSystem<engine::AudioSystem>(engine::AudioOutput::Loopback);
    engine::GameObject* root = testing_support::gameScreenWithHome(w);
    engine::GameObject* runnerObject = w.world.createObject("Runner", &root->transform());
    engine::GameObject* panel = w.world.createObject("RunnerPanel");
    w.world.beginBatch();
    auto* runner = runnerObject->addComponent<GameControllerRunner>();
    runner->minigamePanel = panel;
    runner->audioClipEnterButton = makeNote("pop", 0.05f);
    runnerObject->addComponent<engine::AudioSource>()->playOnAwake = false;
    w.world.endBatch();
    // The pads are added to the list after the component itself, but before selectGame, whose
    // pop-in works through that list.
    for (int i = 0; i < 3; ++i)
        runner->gameObjectsButton.push_back(
            &rig.key("pad" + std::to_string(i), {30.0f + 20.0f * float(i), 20.0f}, &panel->transform())->transform());
    Game* game = root->addComponent<Game>();
    w.frame();

    // Screen 1 is the runner, created under the root after the home screen at 0.
    game->selectGame(1);
    for (auto& b : runner->gameObjectsButton) EXPECT_FALSE(b->gameObject().activeSelf());
    const auto seen = testing_support::watchPopIn(w, runner->gameObjectsButton, engine::Time::time());
    for (std::size_t k = 0; k < seen.size(); ++k) {
        SCOPED_TRACE(k);
        // The turns come at 0.4, 0.5 and 0.6 s, so the colliders are due at 0.5, 0.6 and 0.7 s.
        const double turn = 0.4 + 0.1 * double(k);
        EXPECT_NEAR(seen[k].activeAt, turn, kFrame + 1e-6);
        EXPECT_NEAR(seen[k].scaleWhenActive, 1.0f, 0.05f) << "from the scale it was hidden with";
        EXPECT_FALSE(seen[k].colliderOnWhenActive);
        EXPECT_NEAR(seen[k].colliderOnAt, turn + 0.1, kFrame + 1e-6);
        // The scale is sampled once a frame, so the highest value seen may fall slightly short of
        // 1.2.
        EXPECT_NEAR(seen[k].peak, 1.2f, 0.02f);
        // Compared exactly: x and y must end at 1 with no remainder from the swell, and z ends at
        // 0.
        EXPECT_EQ(runner->gameObjectsButton[k]->localScale(), glm::vec3(1.0f, 1.0f, 0.0f));
    }
}

} // namespace
