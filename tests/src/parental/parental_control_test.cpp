// The parental gate: the question it spells, keys right and wrong, the two orders of
// hiding and callbacks, closing by the user, secret codes, and the grown-ups' corner.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/data/settings.h"
#include "engine/text/label.h"
#include "localisation/asset_folder.h"
#include "src/app/tools.h"
#include "src/localisation/multilanguage_strings.h"
#include "src/parental/grown_ups_corner.h"
#include "src/parental/parental_control.h"
#include "support/scene_world.h"

namespace {

using Model::ParentalControl;
using Model::SecretAction;

// The index is the digit, so kWords[d] is the label text expected for digit d. SetUp writes the
// same words, in the same order, as the "numbers" string group; reordering one without the other
// would break the spelling test.
const char* const kWords[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};

// Builds a gate with four labels on a hidden panel and counts its two callbacks. Besides counting,
// each callback samples whether the panel is active at that moment, which is how the tests tell
// whether hiding or the callback came first.
class GateTest : public testing_support::SceneWorld {
protected:
    void SetUp() override {
        SceneWorld::SetUp();
        std::string numbers;
        // The separator depends on whether anything has been added yet, so the list starts without
        // a comma: "zero", "one" and so on, ready to sit between the JSON brackets.
        for (const char* w : kWords) numbers += std::string(numbers.empty() ? "" : ", ") + "\"" + w + "\"";
        assets.write("Game/multilanguage-strings.json",
                     R"({"name": "t", "laguages": [{"language": "English", "stringsGroups": [{"nameID": "numbers", "strings": [)" +
                         numbers + "]}]}]}");
        Model::MultilanguageStrings::Init();
        // The labels are attached and the panel is hidden inside one batch, so the gate is fully
        // wired by the time endBatch runs.
        world->beginBatch();
        panel = world->createObject("Gate");
        gate = panel->addComponent<ParentalControl>();
        // There is one label more than the three digits asked. The fourth stays white whatever is
        // typed, which is why the expected colour strings below all end in W.
        for (int i = 0; i < 4; ++i) {
            engine::GameObject* o = world->createObject("word_" + std::to_string(i));
            labels.push_back(o->addComponent<engine::Label>());
            gate->modalLockPassTexts.emplace_back(labels.back());
        }
        panel->setActive(false);
        world->endBatch();
        gate->addCompleteCallback([this] {
            ++unlocks;
            activeAtUnlock = panel->activeSelf();
        });
        gate->addCloseCallback([this] {
            ++closes;
            activeAtClose = panel->activeSelf();
        });
    }
    // Indexes 0 to 2 are the digits asked, in the order they must be typed. The list goes on with
    // digits that are not asked, so digit(3) to digit(6) serve as wrong keys other than 9.
    int digit(int i) const { return gate->question()[static_cast<std::size_t>(i)]; }
    int wrongKey() const { return 9; } // never asked
    // Turns a label's colour into a letter, so that a whole row compares as one string. A colour
    // that is neither the highlight nor the normal one gives "?" and fails the comparison visibly.
    std::string colour(int i) const {
        const engine::Color c = labels[static_cast<std::size_t>(i)]->color();
        return c == Helpers::Tools::hexToColor(ParentalControl::kHighlight) ? "Y"
               : c == Helpers::Tools::hexToColor(ParentalControl::kNormal) ? "W"
                                                                            : "?";
    }
    std::string colours() const { return colour(0) + colour(1) + colour(2) + colour(3); }
    /// A grown-ups' corner behind this gate, with its (hidden) panel.
    std::pair<GrownUpsCorner*, engine::GameObject*> makeCorner() {
        // Both references are set before endBatch. The returned objects are separate, so
        // destroying the corner leaves its panel in the world, and a test that makes several
        // corners must destroy both.
        world->beginBatch();
        engine::GameObject* cornerPanel = world->createObject("CornerPanel");
        cornerPanel->setActive(false);
        auto* corner = world->createObject("Corner")->addComponent<GrownUpsCorner>();
        corner->gate = gate;
        corner->panel = cornerPanel;
        world->endBatch();
        return {corner, cornerPanel};
    }

    testing_support::AssetFolder assets;
    engine::GameObject* panel = nullptr;
    ParentalControl* gate = nullptr;
    std::vector<engine::Label*> labels;
    int unlocks = 0, closes = 0;
    // The start values are the opposite of what KeySequences expects, so a callback that did not
    // run cannot pass there. Where true is expected at closing, the count of closes has to be
    // checked as well.
    bool activeAtUnlock = false, activeAtClose = true;
};

TEST_F(GateTest, OpeningSpellsThreeDifferentDigitsBelowNineWithCommas) {
    std::set<std::string> questions;
    for (int round = 0; round < 40; ++round) {
        gate->openUnlockPanel();
        ASSERT_TRUE(panel->activeSelf());
        EXPECT_TRUE(gate->isOpen());
        std::set<int> digits;
        std::string q;
        for (int i = 0; i < 3; ++i) {
            const int d = digit(i);
            EXPECT_GE(d, 0);
            EXPECT_LE(d, 8) << "9 is never asked";
            digits.insert(d);
            q += std::to_string(d);
            // A comma follows the first two words but not the last: for 3, 0, 7 the labels read
            // "three,", "zero," and "seven".
            EXPECT_EQ(labels[static_cast<std::size_t>(i)]->text, std::string(kWords[d]) + (i < 2 ? "," : ""));
        }
        EXPECT_EQ(digits.size(), 3u);
        EXPECT_EQ(gate->attemptsLeft(), 3);
        EXPECT_EQ(colours(), "WWWW");
        questions.insert(q);
        gate->closeUnlockPanel();
    }
    // Three different digits out of nine give 9 * 8 * 7 = 504 ordered questions. Forty random
    // draws repeat one or two of them on average, so asking for more than 20 distinct ones leaves
    // a wide margin for chance.
    EXPECT_GT(questions.size(), 20u) << "every opening draws a new question";
}

// Runs each key string against a new opening of the same gate and compares the state after the
// last key. In "bac", b costs an attempt, a is accepted as the first digit, and c arrives where b
// is due, costing a second attempt and clearing the row: one attempt left, all white.
TEST_F(GateTest, KeySequences) {
    // Keys: 'a' 'b' 'c' the question's digits, 'x' a wrong key.
    struct Case {
        const char* keys;
        const char* coloursAfter;
        int unlocks, closes, attemptsLeft;
        bool open;
    } cases[] = {
        {"a", "YWWW", 0, 0, 3, true},
        {"ab", "YYWW", 0, 0, 3, true},
        {"abc", "YYYW", 1, 0, 3, false},
        {"abx", "WWWW", 0, 0, 2, true},      // back to the first digit, same question
        {"abxabc", "YYYW", 1, 0, 2, false},  // a correct key gives no attempt back
        {"axaxx", "WWWW", 0, 1, 0, false},   // two correct keys do not save the third wrong one
        {"xxx", "WWWW", 0, 1, 0, false},
        {"bac", "WWWW", 0, 0, 1, true},      // out of order: b and c are wrong, a starts again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // The gate and the counters are shared by all cases, so the counts start from zero here,
        // which also drops the close made at the end of the previous case.
        unlocks = closes = 0;
        gate->openUnlockPanel();
        // The letters are resolved against a copy taken at the opening, so a question that changed
        // after a wrong key would make "abxabc" fail.
        const std::vector<int> question = gate->question();
        for (const char* k = c.keys; *k; ++k)
            gate->pressKeyUnlockPanel(*k == 'x' ? wrongKey() : question[static_cast<std::size_t>(*k - 'a')]);
        EXPECT_EQ(colours(), c.coloursAfter);
        EXPECT_EQ(unlocks, c.unlocks);
        EXPECT_EQ(closes, c.closes);
        EXPECT_EQ(gate->attemptsLeft(), c.attemptsLeft);
        EXPECT_EQ(gate->isOpen(), c.open);
        EXPECT_EQ(panel->activeSelf(), c.open);
        EXPECT_FALSE(gate->secretEntry()) << "no secret registered: the first key ends secret entry";
        // The sampled flags keep their value from earlier cases, so they say something about this
        // case only if its callback ran.
        if (c.unlocks) {
            EXPECT_TRUE(activeAtUnlock) << "completion runs before the panel hides";
        }
        if (c.closes) {
            EXPECT_FALSE(activeAtClose) << "the panel hides before the close callback";
        }
        // Cases such as "ab" end with the gate still open. Closing it lets the next case begin
        // with a proper opening.
        if (gate->isOpen()) gate->closeUnlockPanel();
    }
}

// Three wrong keys close the gate, then two more follow in a new opening. Had the attempts carried
// over, the gate would already be shut; instead one is left and the right digits still unlock.
TEST_F(GateTest, ReopeningAfterAFailureRestoresTheAttempts) {
    gate->openUnlockPanel();
    for (int i = 0; i < 3; ++i) gate->pressKeyUnlockPanel(wrongKey());
    ASSERT_EQ(closes, 1);
    gate->openUnlockPanel();
    gate->pressKeyUnlockPanel(wrongKey());
    gate->pressKeyUnlockPanel(wrongKey());
    EXPECT_TRUE(gate->isOpen());
    for (int i = 0; i < 3; ++i) gate->pressKeyUnlockPanel(digit(i));
    EXPECT_EQ(unlocks, 1);
    EXPECT_EQ(closes, 1);
}

// Unlike running out of attempts, closing by the user runs the callback and ends the opening but
// does not hide the panel. Whoever calls closeUnlockPanel has to hide it.
TEST_F(GateTest, ClosingByTheUserReportsButLeavesThePanelToItsWiring) {
    gate->openUnlockPanel();
    gate->closeUnlockPanel();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(activeAtClose);
    EXPECT_FALSE(gate->isOpen());
    EXPECT_TRUE(panel->activeSelf());
}

TEST_F(GateTest, UnsetCallbacksAreSkipped) {
    // Setting a callback replaces the previous one: the zero total at the end shows that the
    // counting callbacks from SetUp no longer run, though the gate is unlocked once and closed
    // once.
    gate->addCompleteCallback({});
    gate->addCloseCallback({});
    gate->openUnlockPanel();
    for (int i = 0; i < 3; ++i) gate->pressKeyUnlockPanel(digit(i));
    EXPECT_FALSE(panel->activeSelf());
    gate->openUnlockPanel();
    gate->closeUnlockPanel();
    EXPECT_EQ(unlocks + closes, 0);
}

TEST_F(GateTest, ASecretCodeKeepsTheGateOpenUntilItIsTypedAndRunsOnce) {
    gate->openUnlockPanel();
    // A code of keys that are not in the question: 9 9 9 and three digits never asked.
    const std::vector<int> keys{9, 9, 9, digit(3), digit(4), digit(5), digit(6)};
    int secrets = 0;
    SecretAction other;
    // A code stores each key plus one, so 10 stands for key 9. This code shares the first three
    // keys with the one typed and drops out at the fourth, which must not end secret entry while
    // the other code still fits.
    other.secretCode = {10, 10, 10, 10, 10, 10, 10};
    SecretAction code;
    for (std::size_t i = 0; i < keys.size(); ++i) code.secretCode[i] = keys[i] + 1;
    code.secretActionCallback = [&] { ++secrets; };
    gate->addSecretAction(other);
    gate->addSecretAction(code);
    // All seven keys are wrong answers to the question, so the attempts are used up at the third.
    // The gate stays open after that because a registered code still matches the keys so far.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        gate->pressKeyUnlockPanel(keys[i]);
        if (i + 1 < keys.size()) {
            EXPECT_TRUE(gate->secretEntry()) << i;
            EXPECT_TRUE(gate->isOpen()) << "past three wrong keys while the code may go on: " << i;
        }
    }
    EXPECT_EQ(secrets, 1);
    EXPECT_FALSE(gate->secretEntry());
    // The code's last key ends secret entry and is itself a wrong key with no attempt left.
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(gate->isOpen());
}

// The first 9 fits the code, the second key does not, and the last 9 is the third wrong key. With
// secret entry off, nothing holds the gate open any more and it closes on that key.
TEST_F(GateTest, AKeyThatBreaksEveryCodeEndsSecretEntryForTheOpening) {
    SecretAction code;
    code.secretCode = {10, 10, 10, 10, 10, 10, 10};
    code.secretActionCallback = [] { ADD_FAILURE() << "never typed"; };
    gate->addSecretAction(code);
    gate->openUnlockPanel();
    gate->pressKeyUnlockPanel(9);
    EXPECT_TRUE(gate->secretEntry());
    gate->pressKeyUnlockPanel(digit(3)); // not 9, not asked
    EXPECT_FALSE(gate->secretEntry());
    gate->pressKeyUnlockPanel(9);
    EXPECT_FALSE(gate->secretEntry()) << "off until the next opening";
    EXPECT_FALSE(gate->isOpen()) << "three wrong keys";
    gate->openUnlockPanel();
    EXPECT_TRUE(gate->secretEntry());
}

TEST_F(GateTest, TracesOpeningKeysUnlockAndClose) {
    testing_support::TraceRecorder trace;
    gate->openUnlockPanel();
    // A copy is needed because the gate is opened twice more before the expected lines are built,
    // and by then question() belongs to the last opening.
    const std::vector<int> q = gate->question();
    gate->pressKeyUnlockPanel(wrongKey());
    for (int i = 0; i < 3; ++i) gate->pressKeyUnlockPanel(q[static_cast<std::size_t>(i)]);
    gate->openUnlockPanel();
    gate->closeUnlockPanel();
    gate->openUnlockPanel();
    for (int i = 0; i < 3; ++i) gate->pressKeyUnlockPanel(wrongKey());
    std::vector<std::string> seen;
    for (auto& r : trace.records) {
        // Searching backwards from position 0 can match only at the start, so this keeps the
        // events whose name begins with "gate.".
        if (r.event.rfind("gate.", 0) != 0) continue;
        std::string line = r.event;
        // The field order comes from this list, and fields that read as empty are left out, so an
        // event without any of them, such as gate.unlock, is its bare name.
        for (const char* k : {"question", "key", "correct", "attemptsLeft", "progress", "cause"})
            if (!r[k].empty()) line += " " + std::string(k) + "=" + r[k];
        seen.push_back(line);
    }
    const auto d = [&](int i) { return std::to_string(q[static_cast<std::size_t>(i)]); };
    // Only the first question is checked against the gate. The later two are random and not saved,
    // so their text is taken from the trace itself, and those lines verify the order of events
    // rather than the digits.
    const std::vector<std::string> expected{
        "gate.open question=" + d(0) + d(1) + d(2),
        "gate.key key=9 correct=false attemptsLeft=2 progress=0",
        "gate.key key=" + d(0) + " correct=true attemptsLeft=2 progress=1",
        "gate.key key=" + d(1) + " correct=true attemptsLeft=2 progress=2",
        "gate.key key=" + d(2) + " correct=true attemptsLeft=2 progress=3",
        "gate.unlock",
        "gate.open question=" + trace.of("gate.open")[1]["question"],
        "gate.close cause=user",
        "gate.open question=" + trace.of("gate.open")[2]["question"],
        "gate.key key=9 correct=false attemptsLeft=2 progress=0",
        "gate.key key=9 correct=false attemptsLeft=1 progress=0",
        "gate.key key=9 correct=false attemptsLeft=0 progress=0",
        "gate.close cause=attempts",
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(GateTest, TheCornerOpensTheGateOnASecondQuickTapAndItsPanelOnSuccess) {
    auto [corner, cornerPanel] = makeCorner();
    int rests = 0, wakes = 0;
    corner->onGateOpen.addListener(engine::Callback<>([&] { ++rests; }));
    corner->onGateClosed.addListener(engine::Callback<>([&] { ++wakes; }));

    corner->tap();
    run(1.0);
    // This tap comes too late to pair with the first one, but it starts a new window: the tap ten
    // frames later pairs with it and opens the gate.
    corner->tap();
    EXPECT_FALSE(panel->activeSelf()) << "two taps a second apart are two single taps";
    step(10);
    corner->tap();
    ASSERT_TRUE(panel->activeSelf()) << "the second tap within the window opens the gate";
    EXPECT_EQ(rests, 1);
    corner->tap();
    corner->tap();
    EXPECT_EQ(rests, 1) << "taps while the gate is open change nothing";
    for (int i = 0; i < 3; ++i) gate->pressKeyUnlockPanel(wrongKey());
    EXPECT_EQ(wakes, 1);
    EXPECT_FALSE(cornerPanel->activeSelf());

    // Opens the gate without the double tap. Success shows the corner's panel and does not raise
    // onGateClosed, so wakes keeps the 1 from the failed try above.
    corner->openGate();
    for (int i = 0; i < 3; ++i) gate->pressKeyUnlockPanel(digit(i));
    EXPECT_TRUE(cornerPanel->activeSelf());
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(wakes, 1) << "the open panel wakes the instruments itself when it leaves";
}

// The gate outlives the corner that opened it. Each round destroys the corner while the gate is
// open, then ends the opening in one of three ways; none may act for the missing corner.
TEST_F(GateTest, TheGateSkipsTheCallbacksOfACornerThatIsGone) {
    settings().setInt(GrownUpsCorner::SECRET_CODE_KEY, 9999999);
    testing_support::TraceRecorder trace;
    for (const char* ending : {"unlock", "close", "secret"}) {
        SCOPED_TRACE(ending);
        auto [corner, cornerPanel] = makeCorner();
        step();
        corner->openGate();
        engine::destroy(&corner->gameObject());
        step();
        // Drops what the opening recorded, so that a corner.open found below can only come from
        // the ending.
        trace.records.clear();
        const std::string how = ending;
        if (how == "unlock")
            for (int i = 0; i < 3; ++i) gate->pressKeyUnlockPanel(digit(i));
        else if (how == "close")
            gate->closeUnlockPanel();
        else
            for (int i = 0; i < 7 && gate->isOpen(); ++i) gate->pressKeyUnlockPanel(9); // the code 9999999
        EXPECT_FALSE(cornerPanel->activeSelf()) << "nobody is left to open the corner";
        EXPECT_TRUE(trace.of("corner.open").empty());
        engine::destroy(cornerPanel);
        // Needed after the "close" ending, which leaves the gate's panel active; the next round
        // should start with it hidden.
        panel->setActive(false);
        step();
    }
}

TEST_F(GateTest, NoSecretCodeUnlessTheSettingsHoldOne) {
    // The order matters: the setting stays once it is written, so the round without a code has to
    // run first.
    for (bool withCode : {false, true}) {
        SCOPED_TRACE(withCode);
        if (withCode) settings().setInt(GrownUpsCorner::SECRET_CODE_KEY, 9999999);
        auto [corner, cornerPanel] = makeCorner();
        step();
        int wakes = 0;
        corner->onGateClosed.addListener(engine::Callback<>([&] { ++wakes; }));
        corner->openGate();
        // The loop stops when the panel hides. Without a code that is the third 9, which uses up
        // the attempts; with the code 9999999 the gate holds on until the seventh and the corner
        // opens.
        for (int i = 0; i < 7 && panel->activeSelf(); ++i) gate->pressKeyUnlockPanel(9); // 9 is never asked
        EXPECT_EQ(cornerPanel->activeSelf(), withCode);
        EXPECT_FALSE(panel->activeSelf());
        EXPECT_EQ(wakes, withCode ? 0 : 1) << "an open corner wakes the instruments itself";
        engine::destroy(&corner->gameObject());
        engine::destroy(cornerPanel);
        step();
    }
}

} // namespace
