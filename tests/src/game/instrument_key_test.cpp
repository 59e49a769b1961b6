/*
 * Feeds scripted touches to instrument keys frame by frame and checks which keys were pressed,
 * which picture they show and what their audio sources do. A test passes a list of touches to the
 * touch world, which stands for one poll, and then reads the outcome from the keys and from the
 * rig's list of presses. That list and the fingers held on a key carry over from frame to frame,
 * so a test's later expectations include its earlier frames. A few tests call a key's touch
 * methods directly, to reset it or because it has no dispatcher.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "support/key_rig.h"

using engine::TouchPhase;
using testing_support::KeyRig;
using testing_support::touchAt;
using testing_support::TouchWorld;

namespace {

using Names = std::vector<std::string>;

// The first two points lie on the same key, 3 units across and 2 up from each other, so a move
// between them must not count as a new press. The last point lies on neither key.
constexpr glm::vec2 onA{20, 50}, onA2{23, 52}, onB{40, 50}, nowhere{150, 90};

class InstrumentKeyTest : public testing::Test {
protected:
    // StringA is made before StringB, and the test with the throwing listener relies on that order
    // of subscription.
    InstrumentKeyTest() : rig(w) {
        a = rig.key("StringA", {20, 50});
        b = rig.key("StringB", {40, 50});
    }
    static engine::SpriteRenderer* normal(InstrumentKey* k) { return k->getComponent<engine::SpriteRenderer>(); }
    // The pushed picture sits on an object of its own, so this needs a key that has one; there is
    // no null check here. The key without a renderer is therefore tested through isTouch alone.
    static engine::SpriteRenderer* pushed(InstrumentKey* k) {
        return k->pushImage()->getComponent<engine::SpriteRenderer>();
    }
    /// The key shows exactly one picture, the one its state calls for.
    static void expectShows(InstrumentKey* k, bool pressed) {
        // Names the key in a failure, because the failing line is in this helper and not in the
        // test that called it.
        SCOPED_TRACE(k->name());
        EXPECT_EQ(k->isTouch(), pressed);
        EXPECT_EQ(normal(k)->enabled(), !pressed);
        EXPECT_EQ(pushed(k)->enabled(), pressed);
    }

    // Declared before the rig because the rig is built from it: members are constructed in this
    // order and destroyed in reverse.
    TouchWorld w;
    KeyRig rig;
    InstrumentKey* a = nullptr;
    InstrumentKey* b = nullptr;
};

TEST_F(InstrumentKeyTest, SetUpMakesASilentSourceAndAHiddenPushedImage) {
    engine::AudioSource* source = a->getAudioSource();
    // An assertion that ends the test, since the lines below dereference the pointer.
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(&source->gameObject(), &a->gameObject());
    EXPECT_EQ(source->clip, a->touchAudio);
    EXPECT_FALSE(source->playOnAwake);
    EXPECT_FALSE(source->isPlaying());

    engine::GameObject* push = a->pushImage();
    ASSERT_NE(push, nullptr);
    EXPECT_EQ(push->name(), "StringA_small");
    EXPECT_EQ(push->transform().parent(), a->transform().parent()); // a sibling, not a child
    EXPECT_EQ(push->getComponent<engine::Collider2D>(), nullptr);   // never hit by the ray cast
    engine::SpriteRenderer* p = pushed(a);
    EXPECT_EQ(p->sprite(), rig.sprite);
    EXPECT_EQ(p->color(), a->colorOnTouch);
    EXPECT_EQ(p->sortingLayerName, "Strings");
    EXPECT_EQ(p->sortingOrder, 7);
    EXPECT_EQ(push->transform().position(), a->transform().position());
    // The one-argument vector sets x, y and z alike, so the depth scale is expected to shrink too.
    EXPECT_EQ(push->transform().localScale(), glm::vec3(0.975f));
    expectShows(a, false);
}

TEST_F(InstrumentKeyTest, PushedImageKeepsItsWorldScaleUnderARotatedScaledParent) {
    engine::GameObject* neck = w.world.createObject("Neck");
    neck->transform().setPosition({100, 50, 0});
    neck->transform().setEulerAngles({0, 0, 90});
    // The scale of 2 makes the two possible results differ: if the parent's scale were multiplied
    // in, the pushed image would come out at 0.975 * 2 = 1.95 instead of 0.975.
    neck->transform().setLocalScale({2, 2, 1});
    InstrumentKey* k = rig.key("StringC", {100, 20}, &neck->transform());
    // Placed before it is re-parented: the pushed image's world scale is the key's local
    // scale times scaleImagePush, whatever the parent's scale.
    const glm::vec3 s = k->pushImage()->transform().lossyScale();
    EXPECT_NEAR(s.x, 0.975f, 1e-5f);
    EXPECT_NEAR(s.y, 0.975f, 1e-5f);
    EXPECT_EQ(k->pushImage()->transform().parent(), &neck->transform());
    const glm::vec3 e = k->pushImage()->transform().eulerAngles();
    EXPECT_NEAR(e.z, 90.0f, 1e-3f);
}

TEST_F(InstrumentKeyTest, FingerPathsPressAndReleaseTheKeys) {
    // One touch, sent as a frame of its own. A finger that is absent from a frame is not taken as
    // lifted: in the case where finger 1 lifts elsewhere, finger 0 is sent just once and StringA
    // still ends up pressed.
    struct Step {
        int finger;
        TouchPhase phase;
        glm::vec2 at;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        // The names in the order of the presses, repeats included, so a key plucked twice appears
        // twice.
        Names presses;
        bool aPressed, bPressed;
    };
    const Case cases[] = {
        {"down, move within, lift: one note",
         {{0, TouchPhase::Began, onA}, {0, TouchPhase::Moved, onA2}, {0, TouchPhase::Stationary, onA2},
          {0, TouchPhase::Ended, onA2}},
         {"StringA"}, false, false},
        {"slide from A to B and back",
         {{0, TouchPhase::Began, onA}, {0, TouchPhase::Moved, onB}, {0, TouchPhase::Moved, onA}},
         {"StringA", "StringB", "StringA"}, true, false},
        {"down outside, slide onto a key",
         {{0, TouchPhase::Began, nowhere}, {0, TouchPhase::Moved, onB}},
         {"StringB"}, false, true},
        // Several fingers: each key follows only the fingers on it.
        {"another finger elsewhere leaves the held key alone; its own move within it does not re-press it",
         {{0, TouchPhase::Began, onA}, {1, TouchPhase::Began, nowhere}, {0, TouchPhase::Moved, onA2}},
         {"StringA"}, true, false},
        {"a finger lifting elsewhere releases only the key it was on",
         {{0, TouchPhase::Began, onA}, {1, TouchPhase::Began, onB}, {1, TouchPhase::Ended, nowhere}},
         {"StringA", "StringB"}, true, false},
        {"a second finger arriving on a held key plucks it again; it shows pushed until the last lifts",
         {{0, TouchPhase::Began, onA}, {1, TouchPhase::Began, onA2}, {0, TouchPhase::Ended, onA},
          {1, TouchPhase::Stationary, onA2}},
         {"StringA", "StringA"}, true, false},
        {"both fingers off a key release it",
         {{0, TouchPhase::Began, onA}, {1, TouchPhase::Began, onA2}, {0, TouchPhase::Moved, nowhere},
          {1, TouchPhase::Ended, onA2}},
         {"StringA", "StringA"}, false, false},
        {"a finger sliding across while another holds a string",
         {{0, TouchPhase::Began, onA}, {1, TouchPhase::Began, nowhere}, {1, TouchPhase::Moved, onB},
          {1, TouchPhase::Moved, onA2}, {1, TouchPhase::Moved, nowhere}},
         {"StringA", "StringB", "StringA"}, true, false},
        {"a cancelled touch leaves the key pressed",
         {{0, TouchPhase::Began, onB}, {0, TouchPhase::Canceled, onB}},
         {"StringB"}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases end with a key still held, and the fixture is shared by the whole table.
        // Ending fingers 0 to 10 on both keys directly, past the dispatcher, lets the next case
        // start released; a finger that is not on the key does no harm. The list of presses is
        // emptied for the same reason.
        for (InstrumentKey* k : {a, b})
            for (int finger = 0; finger <= 10; ++finger) k->touchEnded(finger, {});
        rig.presses.clear();
        for (const auto& s : c.steps) w.frame({touchAt(s.finger, s.at, s.phase)});
        EXPECT_EQ(rig.presses, c.presses);
        expectShows(a, c.aPressed);
        expectShows(b, c.bPressed);
    }
}

// Whole frames of several fingers through the dispatcher's poll.
TEST_F(InstrumentKeyTest, EveryFingerCounts) {
    // Five points with x from 120 to 160, far from the keys at 20 and 40.
    const glm::vec2 palm[] = {{120, 20}, {130, 25}, {140, 22}, {150, 18}, {160, 30}};
    auto palmAt = [&](TouchPhase phase, float dx) {
        std::vector<engine::Touch> list;
        // Ids 5 to 9 keep the palm's fingers distinct from finger 0, which plays the strings.
        for (int i = 0; i < 5; ++i) list.push_back(touchAt(5 + i, palm[i] + glm::vec2(dx, 0), phase));
        return list;
    };
    // Takes the list by value and appends the playing finger, so it comes last in the poll, behind
    // the five palm touches.
    auto with = [](std::vector<engine::Touch> list, engine::Touch t) {
        list.push_back(t);
        return list;
    };

    // A palm resting (and shifting) off the strings while a finger plays them.
    w.frame(palmAt(TouchPhase::Began, 0));
    w.frame(with(palmAt(TouchPhase::Stationary, 0), touchAt(0, onA, TouchPhase::Began)));
    w.frame(with(palmAt(TouchPhase::Moved, 2), touchAt(0, onA2, TouchPhase::Moved)));
    expectShows(a, true);
    w.frame(with(palmAt(TouchPhase::Moved, 4), touchAt(0, onB, TouchPhase::Moved)));
    // The palm lifts while finger 0 rests on B. Five endings in one poll must not release a key
    // that none of those fingers was on.
    w.frame(with(palmAt(TouchPhase::Ended, 4), touchAt(0, onB, TouchPhase::Stationary)));
    EXPECT_EQ(rig.presses, (Names{"StringA", "StringB"}));
    expectShows(a, false);
    expectShows(b, true);
    w.frame({touchAt(0, onB, TouchPhase::Ended)});
    expectShows(b, false);

    // Ten fingers come down at once, five on each key, wriggle within them, then lift one
    // by one: each arrival plucks its key once and a key lets go with its last finger, and
    // the trace names the finger of every press.
    rig.presses.clear();
    Names traced;
    // The sink holds a reference to the local list of lines, so it has to be removed before this
    // test returns. Only non-fatal checks stand between here and the removal, so a failed one
    // cannot skip it.
    engine::Trace::setSink([&](std::string_view event, std::initializer_list<engine::TraceField> fields) {
        if (event != "key.press") return;
        std::string line;
        for (const engine::TraceField& f : fields) {
            // Text fields are followed by a space and whole numbers are appended as they are, so a
            // key name and finger 0 give "StringA 0". Fields of other types are left out.
            if (auto* text = std::get_if<std::string_view>(&f.value)) line += std::string(*text) + " ";
            if (auto* n = std::get_if<long long>(&f.value)) line += std::to_string(*n);
        }
        traced.push_back(line);
    });
    auto tenAt = [&](TouchPhase phase, float wiggle) {
        std::vector<engine::Touch> list;
        for (int i = 0; i < 10; ++i) {
            const glm::vec2 base = i < 5 ? onA : onB;
            // The remainder spreads five fingers from -2 to +2 around each key's point: fingers 0
            // to 4 stand at x 18 to 22, fingers 5 to 9 at x 38 to 42.
            list.push_back(touchAt(i, base + glm::vec2(float(i % 5) - 2.0f, wiggle), phase));
        }
        return list;
    };
    w.frame(tenAt(TouchPhase::Began, 0));
    w.frame(tenAt(TouchPhase::Moved, 1));
    w.frame(tenAt(TouchPhase::Moved, -1));
    // Ten arrivals make ten presses; the two frames of movement within the keys add none.
    EXPECT_EQ(rig.presses.size(), 10u);
    EXPECT_EQ(traced, (Names{"StringA 0", "StringA 1", "StringA 2", "StringA 3", "StringA 4", "StringB 5", "StringB 6",
                             "StringB 7", "StringB 8", "StringB 9"}));
    engine::Trace::setSink(nullptr);
    for (InstrumentKey* k : {a, b}) EXPECT_EQ(k->fingersOn(), 5);
    for (int lifted = 0; lifted < 10; ++lifted) {
        std::vector<engine::Touch> list = tenAt(TouchPhase::Stationary, -1);
        // The phase is set before the erase because the index counts from the full list. With
        // lifted at 4, fingers 0 to 3 are dropped, finger 4 ends and 5 to 9 rest, so A lets go
        // while B stays pushed.
        list[static_cast<std::size_t>(lifted)].phase = TouchPhase::Ended;
        list.erase(list.begin(), list.begin() + lifted); // the ones lifted before are gone
        w.frame(list);
        expectShows(a, lifted < 4);
        expectShows(b, lifted < 9);
    }
    EXPECT_EQ(rig.presses.size(), 10u);
}

TEST_F(InstrumentKeyTest, PressRestartsTheNoteAndPlaysTheBurstAtTheKey) {
    w.frame({touchAt(0, onA, TouchPhase::Began)});
    engine::AudioSource* source = a->getAudioSource();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(rig.burst->isPlaying());
    EXPECT_EQ(rig.burst->transform().position(), a->transform().position());
    EXPECT_FALSE(b->getAudioSource()->isPlaying());

    // Sliding off lets the note ring on; B sounds with it.
    w.frame({touchAt(0, onB, TouchPhase::Moved)});
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(b->getAudioSource()->isPlaying());
    EXPECT_EQ(rig.burst->transform().position(), b->transform().position());

    // Lifting leaves both ringing.
    w.frame({touchAt(0, onB, TouchPhase::Ended)});
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(b->getAudioSource()->isPlaying());
}

TEST_F(InstrumentKeyTest, PressEventSeesTheNoteAndPictureButNotYetTheBurst) {
    // The press restarts the note, swaps the pictures and sets the state before it fires
    // onPressBegan; the burst moves to the key and plays only after the event.
    struct Seen {
        // The listener fills these by position. All six are bools, so a changed order here would
        // still compile and mix up the checks.
        bool playing, touch, normalShown, pushedShown, burstHere, burstPlaying;
    };
    std::vector<Seen> seen;
    b->onPressBegan.addListener(engine::Callback<>([&] {
        seen.push_back({b->getAudioSource()->isPlaying(), b->isTouch(), normal(b)->enabled(), pushed(b)->enabled(),
                        rig.burst->transform().position() == b->transform().position(), rig.burst->isPlaying()});
    }));
    w.frame({touchAt(0, onB, TouchPhase::Began)});
    // Ends the test unless the event fired exactly once, as the lines below read the first entry.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].playing);
    EXPECT_TRUE(seen[0].touch);
    EXPECT_FALSE(seen[0].normalShown);
    EXPECT_TRUE(seen[0].pushedShown);
    EXPECT_FALSE(seen[0].burstHere);
    EXPECT_FALSE(seen[0].burstPlaying);
    EXPECT_EQ(rig.burst->transform().position(), b->transform().position());
    EXPECT_TRUE(rig.burst->isPlaying());
}

TEST_F(InstrumentKeyTest, KeysAreMatchedByName) {
    InstrumentKey* twin = rig.key("StringA", {80, 50}); // shares A's name
    w.frame({touchAt(0, {80, 50}, TouchPhase::Began)});
    // The finger touches only the twin's place, yet two presses are recorded: a key answers when
    // the name of the key that was hit equals its own.
    EXPECT_EQ(rig.presses, (Names{"StringA", "StringA"}));
    expectShows(a, true);
    expectShows(twin, true);
}

TEST_F(InstrumentKeyTest, DispatcherOutlivesItsKeys) {
    w.frame({touchAt(0, onA, TouchPhase::Began)});
    // Taken before the key is destroyed, since the key can't be asked for its image afterwards.
    // The handle turns false once the object is gone.
    engine::Handle<engine::GameObject> push = a->pushImage();
    w.world.destroy(&a->gameObject());
    w.frame({touchAt(0, onA, TouchPhase::Moved)});
    EXPECT_FALSE(push); // the pushed image goes with its key
    // The same finger, which was last on the destroyed key, must still be able to press another
    // one.
    w.frame({touchAt(0, onB, TouchPhase::Moved)});
    w.frame({touchAt(0, onB, TouchPhase::Ended)});
    EXPECT_EQ(rig.presses, (Names{"StringA", "StringB"}));
    expectShows(b, false);
}

TEST_F(InstrumentKeyTest, AKeyThatThrowsStopsNoOtherKeyInThePoll) {
    // A's press event throws; B, subscribed after A, still hears both fingers of the poll.
    a->onPressBegan.addListener(engine::Callback<>([] { throw std::runtime_error("broken listener"); }));
    engine::LogCapture log;
    w.frame({touchAt(0, onA, TouchPhase::Began), touchAt(1, onB, TouchPhase::Began)});
    EXPECT_EQ(rig.presses, (Names{"StringA", "StringB"}));
    EXPECT_TRUE(b->getAudioSource()->isPlaying());
    expectShows(b, true);
    EXPECT_EQ(log.errors("broken listener"), 1u);
}

TEST_F(InstrumentKeyTest, KeyWithoutDispatcherOrRendererIsLoggedAndHarmless) {
    engine::LogCapture log;
    // The component is added inside a batch, and both setup errors are expected once the batch has
    // been closed.
    w.world.beginBatch();
    engine::GameObject* o = w.box("Loose", {120, 50});
    auto* k = o->addComponent<InstrumentKey>();
    w.world.endBatch();
    EXPECT_EQ(log.errors("SpriteRenderer"), 1u);
    EXPECT_EQ(log.errors("touchHandler"), 1u);
    // With no dispatcher to call it, the key is driven by hand; it must still follow its finger.
    k->touchBegan(0, {120, 50});
    EXPECT_TRUE(k->isTouch());
    k->touchEnded(0, {});
    EXPECT_FALSE(k->isTouch());
}

// The whole way in: scripted touches through the InputSystem, the scene's TouchHandler,
// the key's ray cast and its AudioSource, mixed by the headless loopback output.
TEST(InstrumentKeyAudio, ATouchSoundsTheNoteThroughTheLoopbackOutput) {
    TouchWorld w;
    auto* audio = w.world.addSystem<engine::AudioSystem>(engine::AudioOutput::Loopback);
    KeyRig rig(w);
    InstrumentKey* a = rig.key("StringA", {20, 50});
    engine::AudioSource* source = a->getAudioSource();

    w.frame();
    w.frame();
    // A start frame of -1 means that the note has not started yet.
    EXPECT_EQ(source->startFrame(), -1);
    w.frame({touchAt(0, onA, TouchPhase::Began)});
    EXPECT_TRUE(source->isPlaying());
    // Comes after the check of isPlaying, so that part is still tested on a machine without the
    // output. The rest needs start frames and mixed samples.
    if (!audio->hasOutput()) GTEST_SKIP() << "no loopback output on this machine";
    const std::int64_t first = source->startFrame();
    EXPECT_GE(first, 0);

    audio->setKeepSamples(true);
    w.frame({touchAt(0, onA2, TouchPhase::Moved)}); // within the key: no restart
    w.frame({touchAt(0, onA2, TouchPhase::Stationary)});
    EXPECT_EQ(source->startFrame(), first);
    // The largest absolute sample shows that the note reached the mix, which isPlaying alone would
    // not prove.
    float peak = 0.0f;
    for (float s : audio->renderedSamples()) peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.05f);

    // Lift and tap again while the note still rings: it starts over.
    w.frame({touchAt(0, onA2, TouchPhase::Ended)});
    w.frame({touchAt(0, onA, TouchPhase::Began)});
    // A later start frame is what tells a restart from a note that simply went on ringing.
    EXPECT_GT(source->startFrame(), first);
    EXPECT_EQ(rig.presses, (Names{"StringA", "StringA"}));
}

} // namespace
