// The language manager: the first-start choice and its memory, the catalogue (which file,
// what an entry's text is), the labels that follow a language change, and broken input.
#include <gtest/gtest.h>

#include "asset_folder.h"
#include "engine/core/log.h"
#include "engine/text/label.h"
#include "src/localisation/multilanguage_manager.h"
#include "src/localisation/multilanguage_text.h"

using Model::MultilanguageManager;
using Model::MultilanguageText;
using testing_support::AssetFolder;
using testing_support::catalogue;
using testing_support::LocalisationWorld;

namespace {

// These tests run the language manager on catalogue files written into a temporary resource root.
// The order in each is the same: write the files, build a LocalisationWorld, store a setting if
// needed, and only then call Init, which reads all of these. A language is a number, its position
// in the catalogue, so here 0 is English, 1 Spanish and 2 Portuguese, and the choice is remembered
// in the settings under "LENGUAGE". Labels look up their text when the world steps and are
// rewritten by changeLanguage.
const std::string kThree = catalogue({{{"hello", "Hello"}, {"bye", "Bye"}},
                                      {{"hello", "Hola"}, {"bye", "Adiós"}},
                                      {{"hello", "Olá"}, {"bye", "Tchau"}}});

// The key is assigned after the component has been added, and the lookup happens in the next world
// step, so a caller must step once before reading the translation. Until then the label shows the
// scene text given here.
MultilanguageText* label(engine::World& world, const std::string& key, const std::string& text = "scene text") {
    engine::GameObject* o = world.createObject("label " + key);
    o->addComponent<engine::Label>()->text = text;
    auto* mt = o->addComponent<MultilanguageText>();
    mt->nameID = key;
    return mt;
}

TEST(MultilanguageManagerTest, FirstStartFollowsTheDeviceThenTheStoredChoiceWins) {
    // An empty stored value stands for a first start, and an empty langs list makes Init fall back
    // to its default list. The expected language is a position in the list: the Portuguese device
    // gets 2 from the three-language list but 0 from the default one.
    struct Case {
        const char* what;
        int device;
        std::optional<int> stored;
        std::vector<int> langs;
        int expected;
    } cases[] = {
        {"Spanish device", engine::DeviceLanguage::spanish, {}, {}, 1},
        {"French device", engine::DeviceLanguage::other, {}, {}, 0},
        {"Portuguese device, default list", engine::DeviceLanguage::portuguese, {}, {}, 0},
        {"Portuguese device, three-language list", engine::DeviceLanguage::portuguese, {}, {10, 34, 28}, 2},
        {"stored Portuguese, Spanish device", engine::DeviceLanguage::spanish, 2, {}, 2},
        {"stored English, Spanish device", engine::DeviceLanguage::spanish, 0, {}, 0},
    };
    for (const Case& c : cases) {
        // Folder and world are rebuilt for each case, so no stored choice or manager leaks from
        // one row into the next.
        AssetFolder assets;
        assets.write("Game/multilanguage-text.xml", kThree);
        LocalisationWorld w(c.device);
        if (c.stored) w.settings->setInt("LENGUAGE", *c.stored);
        MultilanguageManager::Init(c.langs);
        ASSERT_TRUE(MultilanguageManager::instance) << c.what;
        EXPECT_EQ(MultilanguageManager::instance->language(), c.expected) << c.what;
        // The choice is written back even when nothing was stored before. The fallback of -1 keeps
        // a missing setting apart from language 0.
        EXPECT_EQ(w.settings->getInt("LENGUAGE", -1), c.expected) << c.what;
    }
}

TEST(MultilanguageManagerTest, OnlyTheFirstInitCountsAndTheManagerSurvivesSceneLoads) {
    AssetFolder assets;
    assets.write("Game/multilanguage-text.xml", kThree);
    LocalisationWorld w(engine::DeviceLanguage::spanish);
    MultilanguageManager::Init();
    MultilanguageManager* first = MultilanguageManager::instance.get();
    // The list passed by a later Init is ignored along with the call: langs must still be the
    // default one.
    MultilanguageManager::Init({10, 28});
    EXPECT_EQ(MultilanguageManager::instance.get(), first);
    EXPECT_EQ(first->langs, MultilanguageManager::DEFAULT_LANGS);
    EXPECT_EQ(first->gameObject().name(), "[MultilanguageText]");
    // A second manager placed by hand destroys its own object.
    engine::Handle<engine::GameObject> extra = w.world.createObject("extra");
    // A Handle turns false once its object is destroyed, which a raw pointer could not show. The
    // step below gives the duplicate the chance to remove itself.
    extra->addComponent<MultilanguageManager>();
    w.world.step(1.0 / 60);
    EXPECT_FALSE(extra);
    EXPECT_EQ(MultilanguageManager::instance.get(), first);
    int managers = 0;
    // Each comparison adds 0 or 1, so this counts the objects bearing the manager's name.
    for (engine::GameObject* o : w.world.objects()) managers += o->name() == "[MultilanguageText]";
    EXPECT_EQ(managers, 1);
}

TEST(MultilanguageManagerTest, TheGameCatalogueHidesTheModelOneWhole) {
    AssetFolder assets;
    assets.write("Game/multilanguage-text.xml", catalogue({{{"hello", "Game hello"}}}));
    assets.write("Model/multilanguage-text.xml", catalogue({{{"hello", "Model hello"}, {"only_model", "x"}}}));
    LocalisationWorld w;
    MultilanguageManager::Init();
    EXPECT_EQ(MultilanguageManager::instance->getText("hello"), "Game hello");
    // The fallback works by file and not by key: once the Game catalogue is found, a key that only
    // the Model one has is unknown.
    EXPECT_THROW(MultilanguageManager::instance->getText("only_model"), std::out_of_range);
    EXPECT_EQ(MultilanguageManager::instance->catalogueSource(), "Game/multilanguage-text");
}

TEST(MultilanguageManagerTest, EntriesArePlacedByPositionAndReadAsTheirWholeText) {
    AssetFolder assets;
    // The note element takes no position, so the two language elements become 0 and 1. The name
    // attribute has no say either: the block calling itself Spanish is still language 0.
    assets.write("Model/multilanguage-text.xml", R"(<languages>
  <note>not a language</note>
  <language name="Spanish, says the attribute"><t>English</t></language>
  <language><t>Espa&#241;ol</t>
    <nested lang="x">Dos <b>partes</b></nested>
    <blank>   </blank>
    <spaced>  con espacios </spaced>
    <lines>una\ndos</lines>
  </language>
</languages>)");
    LocalisationWorld w;
    w.settings->setInt("LENGUAGE", 1);
    MultilanguageManager::Init();
    MultilanguageManager& m = *MultilanguageManager::instance;
    EXPECT_EQ(m.languageCount(), 2);
    EXPECT_EQ(m.getText("t"), "Español");
    // The inner tag and the attribute vanish, and the text on both sides of the tag is joined in
    // order.
    EXPECT_EQ(m.getText("nested"), "Dos partes");
    // An entry of nothing but spaces reads as empty, while the next one keeps the spaces around
    // its words.
    EXPECT_EQ(m.getText("blank"), "");
    EXPECT_EQ(m.getText("spaced"), "  con espacios ");
    // In the raw string \n is a backslash followed by the letter n, and getText returns both
    // characters. Turning them into a line break is left to the label, as the check after the step
    // shows.
    EXPECT_EQ(m.getText("lines"), "una\\ndos");
    MultilanguageText* l = label(w.world, "lines");
    w.world.step(1.0 / 60);
    EXPECT_EQ(l->currentText(), "una\ndos");
    m.changeLanguage(0);
    EXPECT_EQ(m.getText("t"), "English");
}

// A catalogue comes from outside like a server's answer: its texts reach labels cleaned the
// same way (valid UTF-8, no control or bidirectional formatting characters).
TEST(MultilanguageManagerTest, CatalogueTextsAreCleanedBeforeTheyReachALabel) {
    // Each pair holds the text as written in the catalogue and the text getText must return. The
    // literals are split where a letter such as d follows a hex escape, as it would otherwise be
    // read as another hex digit. Only the offending character goes: the escape sequence keeps its
    // visible "[31m", and the joiner between the two emoji stays.
    const std::pair<std::string, std::string> cases[] = {
        {"caf\xC3\xA9 \xE2\x80\xAE" "desrever", "caf\xC3\xA9 desrever"}, // a right-to-left override
        {"a\xE2\x81\xA6" "b\xE2\x81\xA9", "ab"},                          // an isolate and its end
        {"\xC3(", "\xEF\xBF\xBD("},                                        // a cut sequence
        {"x&#x1B;[31my", "x[31my"},                                          // an escape to the terminal
        {"&lt;b&gt;big&lt;/b&gt; \xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", "<b>big</b> \xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"},
    };
    std::string xml = "<languages><language>";
    // The entries are named t0, t1 and so on because an XML element name may not begin with a
    // digit.
    for (std::size_t i = 0; i < std::size(cases); ++i) xml += "<t" + std::to_string(i) + ">" + cases[i].first + "</t" + std::to_string(i) + ">";
    xml += "</language></languages>";
    AssetFolder assets;
    assets.write("Model/multilanguage-text.xml", xml);
    LocalisationWorld w;
    MultilanguageManager::Init();
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(MultilanguageManager::instance->getText("t" + std::to_string(i)), cases[i].second) << i;
}

TEST(MultilanguageManagerTest, LabelsFollowEveryLanguageChangeUntilTheyAreDestroyed) {
    AssetFolder assets;
    assets.write("Game/multilanguage-text.xml", kThree);
    LocalisationWorld w;
    MultilanguageManager::Init();
    MultilanguageManager& m = *MultilanguageManager::instance;
    MultilanguageText* hello = label(w.world, "hello");
    MultilanguageText* bye = label(w.world, "bye");
    MultilanguageText* gone = label(w.world, "hello");
    w.world.step(1.0 / 60);
    EXPECT_EQ(hello->currentText(), "Hello");
    EXPECT_EQ(m.registeredLabels(), 3u);
    // The label leaves the manager's count with the step that follows, taking it from 3 to 2. One
    // that stayed registered would be written to after its death by the next language change.
    w.world.destroy(&gone->gameObject());
    w.world.step(1.0 / 60);
    EXPECT_EQ(m.registeredLabels(), 2u);

    m.changeLanguage(1);
    // No step lies between the change and this check: changeLanguage rewrites the registered
    // labels before it returns.
    EXPECT_EQ(hello->currentText(), "Hola");
    EXPECT_EQ(bye->currentText(), "Adiós");
    EXPECT_EQ(w.settings->getInt("LENGUAGE"), 1);
    MultilanguageText* late = label(w.world, "bye");
    w.world.step(1.0 / 60);
    // A label made after the change starts in the current language, although it never saw the
    // change itself.
    EXPECT_EQ(late->currentText(), "Adiós");
    // A label destroyed without its object: the text component finds nothing to write to.
    w.world.destroy(late->getComponent<engine::Label>());
    w.world.step(1.0 / 60);
    m.changeLanguage(0);
    EXPECT_EQ(late->currentText(), "");
    EXPECT_EQ(bye->currentText(), "Bye");
    m.changeLanguage(1);

    // The same language again still stores it and sets every text anew.
    hello->updateText("changed by hand");
    // Without deleting the key, the 1 stored earlier would satisfy the check below even if this
    // call wrote nothing.
    w.settings->deleteKey("LENGUAGE");
    m.changeLanguage(1);
    EXPECT_EQ(hello->currentText(), "Hola");
    EXPECT_EQ(w.settings->getInt("LENGUAGE", -1), 1);
    // Three languages give the valid positions 0 to 2. The rejected 3 must leave the current
    // language as it was.
    EXPECT_THROW(m.changeLanguage(3), std::out_of_range);
    EXPECT_EQ(m.language(), 1);
}

TEST(MultilanguageManagerTest, AMissingKeyIsLoggedAndTheLabelKeepsItsText) {
    AssetFolder assets;
    assets.write("Game/multilanguage-text.xml",
                 catalogue({{{"hello", "Hello"}, {"bye", "Bye"}}, {{"bye", "Adiós"}}}));
    LocalisationWorld w;
    MultilanguageManager::Init();
    MultilanguageText* missing = label(w.world, "nope", "kept");
    MultilanguageText* hello = label(w.world, "hello");
    MultilanguageText* bye = label(w.world, "bye");
    // The capture starts after the labels are made but before the step, as that is when a missing
    // key is logged.
    engine::LogCapture log;
    w.world.step(1.0 / 60);
    EXPECT_EQ(missing->currentText(), "kept");
    EXPECT_EQ(log.errors("no text \"nope\" in language 0"), 1u);
    // The same gap is handled in two ways: a direct lookup throws, while the label catches the
    // case, logs it and leaves its text alone.
    EXPECT_THROW(MultilanguageManager::instance->getText("nope"), std::out_of_range);

    // Spanish lacks "hello": that label keeps its English text, the one after it still changes.
    MultilanguageManager::instance->changeLanguage(1);
    EXPECT_EQ(hello->currentText(), "Hello");
    EXPECT_EQ(bye->currentText(), "Adiós");
    EXPECT_EQ(log.errors("no text \"hello\" in language 1"), 1u);
}

TEST(MultilanguageManagerTest, BrokenCataloguesAreLoggedByFileAndLineAndNothingElseBreaks) {
    struct Case {
        const char* what;
        std::string game, model;
        std::string message;
    } cases[] = {
        {"none at all", "", "", "no text catalogue"},
        {"malformed", "<languages>\n<language>\n<a>x</b>\n</language></languages>", "",
         "Game/multilanguage-text:3: not well-formed XML"},
        {"wrong root", "<langs><language><a>x</a></language></langs>", "", "the root element is \"langs\""},
        {"repeated entry", "<languages><language>\n<a>x</a>\n<a>y</a></language></languages>", "",
         "Game/multilanguage-text:3: \"a\" appears twice in language 0"},
        {"malformed model", "", "<languages>", "Model/multilanguage-text:1: not well-formed XML"},
    };
    for (const Case& c : cases) {
        AssetFolder assets;
        if (!c.game.empty()) assets.write("Game/multilanguage-text.xml", c.game);
        if (!c.model.empty()) assets.write("Model/multilanguage-text.xml", c.model);
        LocalisationWorld w;
        engine::LogCapture log;
        MultilanguageManager::Init();
        EXPECT_EQ(log.errors(c.message), 1u) << c.what;
        // A broken catalogue still leaves a manager behind, so code that goes through instance
        // keeps working and labels simply keep their text.
        ASSERT_TRUE(MultilanguageManager::instance) << c.what;
        MultilanguageText* l = label(w.world, "b", "kept");
        w.world.step(1.0 / 60);
        EXPECT_EQ(l->currentText(), "kept") << c.what;
    }
}

TEST(MultilanguageManagerTest, AStoredLanguageWithoutACatalogueLanguageShowsEnglishAndIsKept) {
    AssetFolder assets;
    assets.write("Game/multilanguage-text.xml", kThree);
    LocalisationWorld w;
    w.settings->setInt("LENGUAGE", 7);
    engine::LogCapture log;
    MultilanguageManager::Init();
    EXPECT_EQ(MultilanguageManager::instance->language(), 0);
    EXPECT_EQ(MultilanguageManager::instance->getText("hello"), "Hello");
    EXPECT_EQ(log.errors("the stored language 7 has no catalogue language"), 1u);
    // The fallback to 0 applies to the running manager only. A first start writes its choice to
    // the settings, but here the stored 7 must not be overwritten.
    EXPECT_EQ(w.settings->getInt("LENGUAGE"), 7);
}

} // namespace
