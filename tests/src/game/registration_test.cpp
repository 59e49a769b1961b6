// What scene files see of the toy's components: registered names, fields and callable
// methods, set and called the way the scene loader and editor-wired events do.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/register_engine.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "src/game/game.h"
#include "src/minigames/guitar/game_controller_guitar.h"
#include "src/register.h"
#include "support/key_rig.h"

namespace {

// Checks the type registry as the way in for scene data: types are looked up by name, and their
// fields are set and methods called through registry entries instead of C++ members. Registration
// fills one shared registry before the first test, and type() then hands the tests its entries.
// The first test compares the registry with a table of names, the second drives real components
// through it, and the third copies a key with instantiate() and checks which of its links stay
// shared.
class Registration : public testing::Test {
protected:
    static void SetUpTestSuite() {
        engine::registerEngineTypes();
        registerSystemTypes();
        registerSystemTypes(); // twice is harmless
    }
    // Throws for an unknown name, so the callers can use the reference without a null check and
    // the failure tells which name was not found.
    static const engine::TypeInfo& type(const char* name) {
        const engine::TypeInfo* t = engine::TypeRegistry::instance().find(name);
        if (!t) throw std::runtime_error(std::string("not registered: ") + name);
        return *t;
    }
};

TEST_F(Registration, EveryTypeWithItsFieldsAndMethods) {
    struct Case {
        const char* name;
        bool creatable;
        // Fields have to be listed in full, inherited ones included, since their number is
        // compared too. Methods are only looked up by name, so a type may have more than are
        // listed.
        std::vector<const char*> fields, methods;
    };
    const Case cases[] = {
        {"TouchHandler", true, {"multitouch", "shared"}, {"SetActive"}},
        {"TouchHandlerExtended", true, {"active"}, {"SetActive"}},
        {"TouchHandlerInterface", false, {}, {}},
        {"TouchEvent", true, {"onTouchBegan", "onTouchPressed", "onTouchEnded", "onTouchClick"}, {}},
        {"InstrumentKey", true,
         {"touchAudio", "scaleImagePush", "touchHandler", "particles", "colorOnTouch", "onPressBegan"}, {}},
        {"MinigameBaseController", false, {"minigamePanel"}, {"Init", "Restart", "Exit"}},
        {"GameControllerMain", true, {"minigamePanel"}, {"Init", "Restart", "Exit"}},
        {"GameControllerPuzzle", true, {"minigamePanel"}, {"Init", "Restart", "Exit"}},
        {"GameControllerGuitar", true,
         {"minigamePanel", "instrumentKeys", "tremolo", "buttonsMusic", "gameObjectsButton", "audioSourceMusic",
          "audioSourceInstrument", "audioSourceTremolo", "audioClipEnterButton", "audioClipsMusic", "audioClipsInstrument"},
         {"Init", "Restart", "Exit", "activeTremolo", "playMusic", "playInstrument"}},
        {"GameControllerXylo", true,
         {"minigamePanel", "gameObjectsButton", "particleSystemBubbles", "audioClipEnterButton", "audioClipBurstBubbles"},
         {"Init", "Restart", "Exit"}},
        {"GameControllerRunner", true, {"minigamePanel", "gameObjectsButton", "audioClipEnterButton"},
         {"Init", "Restart", "Exit"}},
        {"GameUI", true, {}, {}},
        {"ScalePunch", true, {"scale"}, {"punch"}},
        {"Game", true, {"curtain"}, {"selectGame", "switchGame"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::TypeInfo& t = type(c.name);
        // A type with creatable false has an empty create function: it can be looked up by name
        // but not built from it.
        EXPECT_EQ(static_cast<bool>(t.create), c.creatable);
        EXPECT_EQ(t.allFields().size(), c.fields.size());
        for (const char* f : c.fields) EXPECT_NE(t.field(f), nullptr) << f;
        for (const char* m : c.methods) EXPECT_NE(t.method(m), nullptr) << m;
    }
    EXPECT_TRUE(type("GameControllerGuitar").is("MinigameBaseController"));
    EXPECT_EQ(type("Game").field("curtain")->refType, "FadeLocalTransition");
    EXPECT_EQ(type("InstrumentKey").field("touchHandler")->refType, "TouchHandler");
    EXPECT_EQ(type("InstrumentKey").field("touchAudio")->refType, "sound clip");
    // buttonsMusic is a list; refType names the type of its elements.
    EXPECT_EQ(type("GameControllerGuitar").field("buttonsMusic")->refType, "SpriteRenderer");
}

TEST_F(Registration, FieldsAndMethodsWorkThroughTheRegistry) {
    testing_support::TouchWorld w;
    testing_support::KeyRig rig(w);

    // Fields as the loader sets them.
    engine::GameObject* o = w.world.createObject("Strings2");
    auto* handler = o->addComponent<TouchHandler>();
    std::string error;
    EXPECT_TRUE(type("TouchHandler").field("multitouch")->set(*handler, engine::Value(true), error)) << error;
    EXPECT_TRUE(handler->multitouch);
    InstrumentKey* key = rig.key("StringA", {20, 50});
    // scaleImagePush is a float but gets an int here: a whole number has to be accepted as well.
    EXPECT_TRUE(type("InstrumentKey").field("scaleImagePush")->set(*key, engine::Value(1), error)) << error;
    EXPECT_FLOAT_EQ(key->scaleImagePush, 1.0f);
    // The burst's object is no valid target for this field, so the link is refused, and the
    // message has to name the component that was wanted.
    EXPECT_FALSE(type("InstrumentKey").field("touchHandler")->set(*key, engine::Value(engine::ObjectLink{&rig.burst->gameObject()}), error));
    EXPECT_NE(error.find("TouchHandler"), std::string::npos) << error;

    // Methods as editor-wired events call them.
    engine::GameObject* g = w.world.createObject("Guitar");
    auto* guitar = g->addComponent<GameControllerGuitar>();
    guitar->buttonsMusic = {w.world.createObject("Song")->addComponent<engine::SpriteRenderer>()};
    guitar->audioClipsMusic = {testing_support::makeNote("song", 1.0f)};
    guitar->audioSourceMusic = w.world.createObject("Music")->addComponent<engine::AudioSource>();
    const engine::Value zero(0);
    // The argument goes in by pointer, and a method without one gets nullptr, as Exit does below.
    // Index 0 picks the only button and clip set up above; musicActive() then reads 1, not the
    // index.
    type("GameControllerGuitar").method("playMusic")->call(*guitar, &zero);
    EXPECT_EQ(guitar->musicActive(), 1);
    type("MinigameBaseController").method("Exit")->call(*guitar, nullptr); // virtual: the guitar's own
    EXPECT_FALSE(g->activeSelf());

    const engine::Value off(false);
    type("TouchHandler").method("SetActive")->call(*handler, &off);
    EXPECT_FALSE(handler->isActive());
}

TEST_F(Registration, ACopiedKeyIsAKeyOfItsOwn) {
    testing_support::TouchWorld w;
    testing_support::KeyRig rig(w);
    InstrumentKey* original = rig.key("StringA", {20, 50});
    engine::LogCapture quiet; // the notes made in code have no file for the copy to load
    engine::GameObject* copy = w.world.instantiate(original->gameObject());
    copy->setName("StringCopy");
    // Moves the copy from x = 20 to x = 60, so that the touch at (60, 50) reaches it and not the
    // original.
    copy->transform().setPosition({60, 50, 0});
    auto* k = copy->getComponent<InstrumentKey>();
    ASSERT_NE(k, nullptr);
    // The link to the handler is kept, so both keys listen to one dispatcher, whereas the audio
    // source and the push image have to be the copy's own.
    EXPECT_EQ(k->touchHandler.get(), rig.handler);
    // Checked first, because a null source would also differ from the original's and pass the next
    // check.
    ASSERT_NE(k->getAudioSource(), nullptr);
    EXPECT_NE(k->getAudioSource(), original->getAudioSource());
    EXPECT_NE(k->pushImage(), original->pushImage());
    w.frame({testing_support::touchAt(0, {60, 50}, engine::TouchPhase::Began)});
    EXPECT_TRUE(k->isTouch());
    EXPECT_FALSE(original->isTouch());
}

} // namespace
