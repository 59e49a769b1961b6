// The sound and string tables (which file, where the clips come from, lookups in the
// current language, broken tables), the generic element file and the spoken names.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "asset_folder.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "tests/support/allocation_counter.h"
#include "src/localisation/game_json.h"
#include "src/localisation/multilanguage_manager.h"
#include "src/localisation/multilanguage_sounds.h"
#include "src/localisation/multilanguage_strings.h"
#include "src/localisation/spoken_name.h"

using Model::MultilanguageManager;
using Model::MultilanguageSounds;
using Model::MultilanguageStrings;
using testing_support::AssetFolder;
using testing_support::catalogue;
using testing_support::LocalisationWorld;

namespace {

// These tests cover the per-language sound and string tables, a generic JSON element file and a
// component that speaks a name. The catalogue here exists to give the manager three languages, so
// that changeLanguage accepts 0, 1 and 2; the tables ask it for the current language at each
// lookup. Files are written first, then the manager and the tables are initialised, and
// LocalisationWorld resets the table singletons between tests. Failed lookups throw, whereas a
// sound that is named but has no file comes back as null.
const std::string kCatalogue = catalogue({{{"a", "A"}}, {{"a", "B"}}, {{"a", "C"}}});

// A null clip becomes the word "none", so a missing sound can be compared with the expected path
// like any other result.
std::string clipPath(const std::shared_ptr<engine::AudioClip>& clip) { return clip ? clip->resourcePath() : "none"; }

TEST(MultilanguageSoundsTest, ClipsComeFromBesideTheTableThatWasReadInTheCurrentLanguage) {
    AssetFolder assets;
    assets.write("Game/multilanguage-text.xml", kCatalogue);
    // A path with bars lists one file name per language in order, and a path without bars is used
    // in every language's folder. Of the two groups called "three" the first one answers.
    assets.write("Game/multilanguage-sounds.json", R"({"name": "game", "groupSounds": [
        {"nameID": "one", "paths": ["hello"]},
        {"nameID": "three", "paths": ["hi|hola|oi", "sub/missing", "sub/drum"]},
        {"nameID": "three", "paths": ["never read"]},
        {"nameID": "two", "paths": ["yes|si"]}]})");
    assets.write("Model/multilanguage-sounds.json", R"({"name": "model", "groupSounds": [
        {"nameID": "one", "paths": ["hello"]}]})");
    for (const char* lang : {"ENG", "SPA", "POR"}) {
        const std::string dir = std::string("Game/MultilangSounds/") + lang + "/";
        assets.wav(dir + "hello");
        assets.wav(dir + "sub/drum");
        // The same clip also exists under Model, so a lookup that went to the wrong folder would
        // find a file and show it in its path.
        assets.wav("Model/MultilangSounds/" + std::string(lang) + "/hello");
    }
    assets.wav("Game/MultilangSounds/ENG/hi");
    assets.wav("Game/MultilangSounds/SPA/hola");
    assets.wav("Game/MultilangSounds/POR/oi");
    assets.wav("Game/MultilangSounds/ENG/yes");
    assets.wav("Game/MultilangSounds/SPA/si");
    LocalisationWorld w;
    MultilanguageManager::Init();
    engine::LogCapture log;
    MultilanguageSounds::Init();
    MultilanguageSounds& t = *MultilanguageSounds::instance;
    EXPECT_EQ(t.sourcePath(), "Game/");
    // The sum is hello in 3 languages, hi, hola and oi, sub/drum in 3 languages, and yes and si: 3
    // + 3 + 3 + 2 = 11. The path without a file adds nothing here, and no error either, as the
    // next check shows.
    EXPECT_EQ(t.loadedClips(), 11);
    // An entry named for two languages of three: the third has no sound for it, and says so.
    EXPECT_EQ(log.errors(), 1u);
    EXPECT_EQ(log.errors("\"yes|si\" for 2 languages, not 3; no POR sound"), 1u);

    struct Case {
        int language;
        const char* group;
        int index;
        std::string expected; // resource path, "none", or "throws"
    } cases[] = {
        {0, "one", 0, "Game/MultilangSounds/ENG/hello"},
        {1, "one", 0, "Game/MultilangSounds/SPA/hello"},
        {0, "three", 0, "Game/MultilangSounds/ENG/hi"},
        {1, "three", 0, "Game/MultilangSounds/SPA/hola"},
        {1, "three", 1, "none"},     // the file does not exist
        {1, "three", 2, "Game/MultilangSounds/SPA/sub/drum"},
        {0, "one", 2, "none"},       // inside the table's depth, past this group's paths
        {0, "one", 3, "throws"},     // past the table's depth
        {0, "one", -1, "throws"},
        {0, "nothing", 0, "throws"},
        {0, "One", 0, "throws"},     // names are case-sensitive
        {2, "one", 0, "Game/MultilangSounds/POR/hello"},
        {2, "three", 0, "Game/MultilangSounds/POR/oi"},
        {1, "two", 0, "Game/MultilangSounds/SPA/si"},
        {2, "two", 0, "none"},       // named for two languages only
    };
    for (const Case& c : cases) {
        // The table is not initialised again between rows; switching the manager's language is
        // enough to change what the same group and index return.
        MultilanguageManager::instance->changeLanguage(c.language);
        const std::string what = std::string(c.group) + " " + std::to_string(c.index) + " in " + std::to_string(c.language);
        if (c.expected == "throws")
            EXPECT_THROW(t.getSound(c.group, c.index), std::out_of_range) << what;
        else
            EXPECT_EQ(clipPath(t.getSound(c.group, c.index)), c.expected) << what;
    }
    MultilanguageSounds* first = MultilanguageSounds::instance.get();
    // A second Init must keep the existing table, since the reference t and other callers still
    // point to it.
    MultilanguageSounds::Init();
    EXPECT_EQ(MultilanguageSounds::instance.get(), first);
}

TEST(MultilanguageSoundsTest, WithoutAGameTableTheModelTableAndItsFolderAreUsed) {
    AssetFolder assets;
    assets.write("Model/multilanguage-sounds.json", R"({"name": "model", "groupSounds": [
        {"nameID": "one", "paths": ["hello"]}]})");
    assets.wav("Model/MultilangSounds/ENG/hello");
    // This clip is a decoy: there is a Game folder with a matching sound but no Game table, and
    // the folder has to follow the table that was read.
    assets.wav("Game/MultilangSounds/ENG/hello");
    LocalisationWorld w;
    MultilanguageSounds::Init();
    EXPECT_EQ(MultilanguageSounds::instance->sourcePath(), "Model/");
    // No catalogue is written and the test never initialises the manager itself, yet the lookup
    // still resolves to the English folder.
    EXPECT_EQ(clipPath(MultilanguageSounds::instance->getSound("one", 0)), "Model/MultilangSounds/ENG/hello");
}

// A small table of many one-sound groups and one long group holds what it names, not
// groups x languages x the longest group; a table beyond the limit is read up to it.
TEST(MultilanguageSoundsTest, ATableHoldsWhatItNamesUpToTheLimit) {
    // Builds a table with groups g0, g1 and so on of one path each, followed by one group "long".
    // The doubled braces are fmt's escape for a literal brace. The comma after every short group
    // is valid JSON because "long" always follows.
    auto table = [](std::size_t shortGroups, std::size_t longGroup) {
        std::string text = R"({"name": "big", "groupSounds": [)";
        for (std::size_t i = 0; i < shortGroups; ++i) text += fmt::format(R"({{"nameID": "g{}", "paths": ["x"]}}, )", i);
        text += R"({"nameID": "long", "paths": [)";
        for (std::size_t k = 0; k < longGroup; ++k) text += k ? R"(, "x")" : R"("x")";
        return text + "]}]}";
    };
    {
        AssetFolder assets;
        assets.write("Game/multilanguage-sounds.json", table(2000, 2000));
        assets.wav("Game/MultilangSounds/ENG/x");
        LocalisationWorld w;
        engine::LogCapture log;
        // Counting covers Init alone, so the large JSON text and the files made above do not weigh
        // on the limit.
        allocation_counter::start();
        MultilanguageSounds::Init();
        allocation_counter::stop();
        // Most of the sounds have no file in the second language, and that must not be logged as
        // an error.
        EXPECT_EQ(log.errors(), 0u);
        // 4,000 sounds in two languages; a square table of 2,001 x 2 x 2,000 slots is 128 MB.
        EXPECT_LT(allocation_counter::bytes(), 16ll << 20);
        MultilanguageSounds& t = *MultilanguageSounds::instance;
        // The table names 2,000 + 2,000 = 4,000 paths. Only the English x exists, so 4,000 clips
        // are counted and the other language adds none.
        EXPECT_EQ(t.loadedClips(), 4000);
        EXPECT_EQ(clipPath(t.getSound("long", 1999)), "Game/MultilangSounds/ENG/x");
        // Group g7 has a single path, but the longest group sets the depth to 2,000. Index 1999 is
        // therefore an empty place and not an error, while 2000 in the line below is out of range
        // for every group.
        EXPECT_EQ(clipPath(t.getSound("g7", 1999)), "none") << "inside the table's depth";
        EXPECT_THROW(t.getSound("long", 2000), std::out_of_range);
    }
    // The block above has ended, so its world, table and folder are gone and this part starts from
    // nothing.
    AssetFolder assets;
    // One group holds one path more than the limit, which makes the cut visible at a single index.
    assets.write("Game/multilanguage-sounds.json", table(0, MultilanguageSounds::maxSounds + 1));
    LocalisationWorld w;
    engine::LogCapture log;
    MultilanguageSounds::Init();
    EXPECT_EQ(log.errors(fmt::format("holds {} sounds, more than the limit of {}", MultilanguageSounds::maxSounds + 1,
                                     MultilanguageSounds::maxSounds)),
              1u);
    // Indices run from 0, so maxSounds - 1 is the last sound kept and maxSounds the first one
    // dropped. No sound file was written, so the call returns no clip, but it must not throw.
    EXPECT_NO_THROW(MultilanguageSounds::instance->getSound("long", MultilanguageSounds::maxSounds - 1));
    EXPECT_THROW(MultilanguageSounds::instance->getSound("long", MultilanguageSounds::maxSounds), std::out_of_range);
}

// The key "laguages" is spelled the way the reader expects it; correcting it here would break the
// tests. The third block lists colours before numbers on purpose, for the lookup by position.
const char* kStrings = R"({"name": "s", "laguages": [
    {"language": "en", "stringsGroups": [{"nameID": "numbers", "strings": ["zero", "one"]},
                                         {"nameID": "colours", "strings": ["red"]}]},
    {"language": "es", "stringsGroups": [{"nameID": "numbers", "strings": ["cero", "uno"]},
                                         {"nameID": "colours", "strings": ["rojo"]}]},
    {"language": "pt", "stringsGroups": [{"nameID": "colours", "strings": ["vermelho"]},
                                         {"nameID": "numbers", "strings": ["zero", "um"]}]}]})";

TEST(MultilanguageStringsTest, LookupsReadTheCurrentLanguageBlockByGroupPosition) {
    AssetFolder assets;
    assets.write("Game/multilanguage-text.xml", kCatalogue);
    assets.write("Game/multilanguage-strings.json", kStrings);
    // This valid but empty table must stay unread, as the Game file is there; were it used, every
    // lookup below would fail.
    assets.write("Model/multilanguage-strings.json", R"({"name": "m", "laguages": []})");
    LocalisationWorld w;
    MultilanguageManager::Init();
    MultilanguageStrings::Init();
    MultilanguageStrings& t = *MultilanguageStrings::instance;
    EXPECT_EQ(t.source(), "Game/multilanguage-strings");
    struct Case {
        int language;
        const char* group;
        int index;
        const char* expected; // nullptr: throws
    } cases[] = {
        {0, "numbers", 1, "one"},  {1, "numbers", 1, "uno"}, {1, "colours", 0, "rojo"},
        {2, "numbers", 0, "vermelho"}, // the Portuguese block lists its groups in another order
        {0, "numbers", 2, nullptr}, {0, "numbers", -1, nullptr}, {0, "shapes", 0, nullptr},
        {0, "Numbers", 0, nullptr},
    };
    // A group's name only gives its position, and that position is then used in the current
    // language's block. "numbers" comes first in the English block, so in language 2 index 0 reads
    // the first Portuguese group, colours, and returns "vermelho".
    for (const Case& c : cases) {
        MultilanguageManager::instance->changeLanguage(c.language);
        if (c.expected)
            EXPECT_EQ(t.getText(c.group, c.index), c.expected) << c.group << c.index;
        else
            EXPECT_THROW(t.getText(c.group, c.index), std::out_of_range) << c.group << c.index;
    }
}

TEST(LocalisedTablesTest, BrokenTablesAreLoggedByFileAndEveryLookupFailsClearly) {
    // A null text means that the file is not written, which is different from an empty or broken
    // file.
    struct Case {
        const char* what;
        const char* sounds;
        const char* strings;
        const char* soundMessage;
        const char* stringMessage;
    } cases[] = {
        {"missing", nullptr, nullptr, "no sound table", "no string table"},
        {"not JSON", "{\"name\": ", "[", "Game/multilanguage-sounds: not valid JSON",
         "Game/multilanguage-strings: not valid JSON"},
        {"wrong shape", R"({"name": "x", "groupSounds": {"nameID": "a"}})",
         R"({"name": "x", "languages": []})", "groupSounds: expects an array, not an object",
         "Game/multilanguage-strings: laguages: missing"},
    };
    for (const Case& c : cases) {
        AssetFolder assets;
        // Both tables are broken in each row and initialised under one log capture, so the
        // messages must tell them apart by file or by kind of table.
        if (c.sounds) assets.write("Game/multilanguage-sounds.json", c.sounds);
        if (c.strings) assets.write("Game/multilanguage-strings.json", c.strings);
        LocalisationWorld w;
        engine::LogCapture log;
        MultilanguageSounds::Init();
        MultilanguageStrings::Init();
        EXPECT_EQ(log.errors(c.soundMessage), 1u) << c.what;
        EXPECT_EQ(log.errors(c.stringMessage), 1u) << c.what;
        // Init still leaves an instance after a failure, so callers get an out_of_range from the
        // lookup instead of a null instance to trip over.
        EXPECT_THROW(MultilanguageSounds::instance->getSound("numbers", 0), std::out_of_range);
        EXPECT_THROW(MultilanguageStrings::instance->getText("numbers", 0), std::out_of_range);
    }
}

// A minimal element type for GameJSON: jsonMembers ties each JSON key to a field, and the field's
// C++ type decides which JSON values are accepted.
struct Element {
    std::string id;
    int value = 0;
    static constexpr auto jsonMembers =
        std::make_tuple(engine::member("id", &Element::id), engine::member("value", &Element::value));
};

TEST(GameJsonTest, ReadsTheElementFileWithoutItsExtension) {
    AssetFolder assets;
    assets.write("data/levels.json",
                 R"({"version": "2", "name": "levels", "elements": [{"id": "a", "value": 1}, {"id": "b", "value": 2}]})");
    // The extension is accepted in the path here, while the file read further down is named
    // without it; both forms must lead to the same kind of file.
    Helpers::GameJSON<Element> file("data/levels.json");
    EXPECT_EQ(file.getVersion(), "2");
    EXPECT_EQ(file.getName(), "levels");
    ASSERT_EQ(file.getElements().size(), 2u);
    EXPECT_EQ(file.getElement(1).id, "b");
    EXPECT_EQ(file.getElement(1).value, 2);
    // Two elements give the indices 0 and 1, so 2 is the first one past the end. A bad index
    // throws out_of_range, whereas an unreadable file makes the constructor throw a runtime_error.
    EXPECT_THROW(file.getElement(2), std::out_of_range);
    EXPECT_THROW(Helpers::GameJSON<Element>("data/nothing"), std::runtime_error);
    assets.write("data/bad.json", R"({"version": "2", "name": "x", "elements": [{"id": 1}]})");
    // A try block takes the place of EXPECT_THROW because the message is checked as well.
    // ADD_FAILURE catches the case where nothing is thrown.
    try {
        Helpers::GameJSON<Element> bad("data/bad");
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        // The message leads to the exact place: the file, the element's position, the field, and
        // what was expected and found.
        EXPECT_STREQ(e.what(), "GameJSON: data/bad: elements[0].id: expects text, not an integer");
    }
}

TEST(SpokenNameTest, SaysItsNameOnceAfterEachActivationAndNeverOverAnotherWord) {
    AssetFolder assets;
    assets.write("Game/multilanguage-text.xml", kCatalogue);
    assets.write("Game/multilanguage-sounds.json",
                 R"({"name": "s", "groupSounds": [{"nameID": "instruments", "paths": ["drum", "bell"]}]})");
    // Portuguese gets no files at all, which the last part of this test relies on.
    for (const char* lang : {"ENG", "SPA"}) {
        assets.wav(std::string("Game/MultilangSounds/") + lang + "/drum");
        assets.wav(std::string("Game/MultilangSounds/") + lang + "/bell");
    }
    LocalisationWorld w;
    w.world.addSystem<engine::AudioSystem>(engine::AudioOutput::Loopback);
    MultilanguageManager::Init();
    MultilanguageSounds::Init();
    engine::GameObject* voiceObject = w.world.createObject("Voice");
    auto* voice = voiceObject->addComponent<engine::AudioSource>();
    // The source must stay silent until a name is said, or the first isPlaying check would prove
    // nothing.
    voice->playOnAwake = false;
    // Both names share one voice, which is how one can hold the other back. Only the index is set:
    // 0 picks "drum" and 1 picks "bell" from the "instruments" group.
    auto make = [&](const char* name, int index) {
        auto* s = w.world.createObject(name)->addComponent<SpokenName>();
        s->index = index;
        s->voice = voice;
        return s;
    };
    SpokenName* drum = make("drum", 0);
    SpokenName* bell = make("bell", 1);

    drum->say();
    EXPECT_TRUE(drum->spoken());
    EXPECT_EQ(clipPath(voice->clip), "Game/MultilangSounds/ENG/drum");
    ASSERT_TRUE(voice->isPlaying());
    bell->say(); // the drum's name is still being said: the bell waits for a later press
    // A name refused because the voice is busy is not used up, so the bell can still speak once
    // the voice is free.
    EXPECT_FALSE(bell->spoken());
    EXPECT_EQ(clipPath(voice->clip), "Game/MultilangSounds/ENG/drum");
    voice->stop();
    // The voice is free now, so only the drum's own spoken mark can keep it quiet.
    drum->say();
    EXPECT_FALSE(voice->isPlaying()); // spent until the drum pops in again
    bell->say();
    EXPECT_EQ(clipPath(voice->clip), "Game/MultilangSounds/ENG/bell");
    voice->stop();

    // Switching the object off and on clears the mark, and the drum may speak once more.
    drum->gameObject().setActive(false);
    drum->gameObject().setActive(true);
    MultilanguageManager::instance->changeLanguage(1);
    drum->say();
    // The clip is looked up when the name is said and not when the object wakes: the language
    // changed after the activation, and the Spanish file is still the one played.
    EXPECT_EQ(clipPath(voice->clip), "Game/MultilangSounds/SPA/drum");
    voice->stop();

    MultilanguageManager::instance->changeLanguage(2);
    bell->gameObject().setActive(false);
    bell->gameObject().setActive(true);
    bell->say(); // no Portuguese file for the bell here: the button stays quiet
    EXPECT_FALSE(voice->isPlaying());
    // A name without a sound counts as spoken although nothing was heard, so it is not tried again
    // until the next activation.
    EXPECT_TRUE(bell->spoken());
}

} // namespace
