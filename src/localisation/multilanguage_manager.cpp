/*
 * Picks the current language, reads the XML catalogue into one dictionary per language and pushes
 * the matching texts into registered labels. Init creates the manager object, then loads the
 * preference and after it the catalogue, because the catalogue step checks the chosen index.
 * Labels register through addMultilanguageText and are refreshed by changeLanguage; both look
 * texts up with getText, whose exception they catch and log for each label. The static instance
 * and initFlag keep it to one manager per world, and labels are held by handles that read as empty
 * once the label is gone.
 */
#include "src/localisation/multilanguage_manager.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/data/resources.h"
#include "engine/data/settings.h"
#include "engine/data/xml_document.h"
#include "engine/input/input.h"
#include "engine/text/plain_text.h"
#include "src/localisation/multilanguage_text.h"

namespace Model {
namespace {

/// Resources are addressed without extension.
std::string withoutXmlExtension(std::string path) {
    // Removes each ".xml" wherever it stands, not just at the end: "Game/multilanguage-text.xml"
    // becomes "Game/multilanguage-text".
    for (std::size_t at; (at = path.find(".xml")) != std::string::npos;) path.erase(at, 4);
    return path;
}

int lineOf(std::string_view text, std::ptrdiff_t offset) {
    const auto upTo = std::clamp<std::ptrdiff_t>(offset, 0, static_cast<std::ptrdiff_t>(text.size()));
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + upTo, '\n'));
}

} // namespace

void MultilanguageManager::registerType() {
    engine::registerType<MultilanguageManager>("MultilanguageManager");
}

void MultilanguageManager::Init(std::vector<int> langs) {
    if (initFlag) return;
    initFlag = true;
    // A manager that became the instance through its own awake is kept, and no second one is
    // created.
    if (instance) return;
    engine::GameObject* object = engine::World::current().createObject("[MultilanguageText]");
    auto* manager = object->addComponent<MultilanguageManager>();
    // Inside a scene batch the creation step waits; the manager is needed at once.
    if (!instance) {
        instance = manager;
        engine::World::current().dontDestroyOnLoad(object);
    }
    // The order matters: loadLenguagePreference compares the device language with langs, and
    // loadData checks the resulting LANG against the number of languages read.
    manager->langs = langs.empty() ? DEFAULT_LANGS : std::move(langs);
    manager->loadLenguagePreference();
    manager->loadData();
    engine::Trace::emit("language.changed", {{"language", manager->LANG},
                                             {"cause", "start"},
                                             {"catalogue", manager->source_},
                                             {"languages", manager->languageCount()}});
}

// The first manager to wake claims the instance and outlives scene loads; a later one destroys its
// whole object, not just this component. The first check covers a manager that Init has already
// made the instance.
void MultilanguageManager::awake() {
    if (instance.get() == this) return;
    if (instance) {
        gameObject().world().destroy(&gameObject());
        return;
    }
    instance = this;
    gameObject().world().dontDestroyOnLoad(&gameObject());
}

void MultilanguageManager::onDestroy() {
    // The manager lives as long as its world: a later world starts afresh. (A second
    // manager destroying itself leaves the first as the instance.)
    if (!instance) initFlag = false;
}

void MultilanguageManager::loadLenguagePreference() {
    engine::Settings& settings = gameObject().world().service<engine::Settings>();
    if (settings.hasKey(LANG_KEY)) {
        LANG = settings.getInt(LANG_KEY);
        return;
    }
    LANG = 0;
    const int device = engine::Input::deviceLanguage();
    // With langs {10, 34}, a device reporting 10 matches here and LANG stays 0; one reporting 34
    // matches in the loop at i = 1 and gives LANG 1. Index 0 is tested apart because the loop
    // starts at 1, and a match there must also keep the message below from being logged.
    bool matched = !langs.empty() && langs[0] == device;
    for (std::size_t i = 1; i < langs.size() && !matched; ++i) {
        if (langs[i] == device) {
            LANG = static_cast<int>(i);
            matched = true;
        }
    }
    // Only a first start asks the device, and only a device language the toy does not speak
    // needs a word: from then on the stored choice decides.
    if (!matched)
        engine::Log::info("languages: first start, and the device's language is none the toy starts in "
                          "(or the device names none): it starts in English; the grown-ups' corner changes it");
    // Stored even when nothing matched, so the next start takes the branch above and no longer
    // asks the device.
    settings.setInt(LANG_KEY, LANG);
}

void MultilanguageManager::loadData() {
    data.clear();
    source_.clear();
    std::string path = withoutXmlExtension(DEFAULT_GAME_PATH);
    auto text = engine::Resources::loadText(path);
    if (!text) {
        path = withoutXmlExtension(DEFAULT_MODEL_PATH);
        text = engine::Resources::loadText(path);
    }
    if (!text) {
        engine::Log::error("MultilanguageManager: no text catalogue ({} or {}); labels keep their texts",
                           withoutXmlExtension(DEFAULT_GAME_PATH), path);
        return;
    }
    // Set before parsing, so catalogueSource names the resource even when its content turns out to
    // be unusable.
    source_ = path;
    std::string error;
    auto doc = engine::XmlDocument::parse(*text, path, error);
    if (!doc) {
        engine::Log::error("MultilanguageManager: {}; labels keep their texts", error);
        return;
    }
    pugi::xml_node root = doc->root();
    if (std::string_view(root.name()) != "languages") {
        engine::Log::error("MultilanguageManager: {}: the root element is \"{}\", not \"languages\"", path,
                           root.name());
        return;
    }
    std::size_t count = 0;
    // Counted first so that data gets its final size once and data[i] is valid for each language
    // element below, including those without entries.
    for (pugi::xml_node l = root.child("language"); l; l = l.next_sibling("language")) ++count;
    data.resize(count);
    std::size_t i = 0;
    for (pugi::xml_node l = root.child("language"); l; l = l.next_sibling("language"), ++i) {
        for (pugi::xml_node entry = l.first_child(); entry; entry = entry.next_sibling()) {
            if (entry.type() != pugi::node_element) continue;
            // Cleaned as every text from outside is before it is shown: valid UTF-8, no
            // control or bidirectional formatting characters.
            auto [it, added] = data[i].emplace(entry.name(), engine::plainText(engine::XmlDocument::textContent(entry)));
            // emplace keeps the first value of a repeated key. What was read up to here stays, and
            // the languages after this one keep the empty dictionaries made by the resize.
            if (!added) {
                engine::Log::error("MultilanguageManager: {}:{}: \"{}\" appears twice in language {}; "
                                   "the rest of the catalogue is not read",
                                   path, lineOf(*text, entry.offset_debug()), entry.name(), i);
                return;
            }
        }
    }
    // With 3 languages and a stored 5, LANG becomes 0 for this run while the settings still hold
    // 5, so a later catalogue with more languages can honour it.
    if (count > 0 && (LANG < 0 || LANG >= static_cast<int>(count))) {
        engine::Log::error("MultilanguageManager: the stored language {} has no catalogue language ({} in {}); "
                           "showing English",
                           LANG, count, path);
        LANG = ENG;
    }
}

// The reference points into data, so it is valid only until loadData clears the dictionaries; copy
// the text to keep it longer.
const std::string& MultilanguageManager::getText(std::string_view nameID) const {
    if (LANG < 0 || static_cast<std::size_t>(LANG) >= data.size())
        throw std::out_of_range(fmt::format("MultilanguageManager: no texts for language {} (\"{}\")", LANG, nameID));
    const auto& dictionary = data[static_cast<std::size_t>(LANG)];
    auto it = dictionary.find(std::string(nameID));
    if (it == dictionary.end())
        throw std::out_of_range(fmt::format("MultilanguageManager: no text \"{}\" in language {}", nameID, LANG));
    return it->second;
}

void MultilanguageManager::addMultilanguageText(MultilanguageText* mt) {
    if (!mt) return;
    try {
        mt->updateText(getText(mt->nameID));
    } catch (const std::out_of_range& e) {
        engine::Log::error("{}: {}; the label keeps its text", mt->gameObject().name(), e.what());
    }
    // Reached even when the lookup failed, so a label without a text in this language can still
    // get one after a change of language.
    multilanguageTexts.emplace_back(mt);
}

void MultilanguageManager::removeMultilanguageText(MultilanguageText* mt) {
    // A label that is being destroyed already reads as gone in its handle.
    std::erase_if(multilanguageTexts, [](const engine::Handle<MultilanguageText>& r) { return !r; });
    // Removes one entry, the earliest, so a label that was added twice stays registered once.
    auto it = std::find_if(multilanguageTexts.begin(), multilanguageTexts.end(),
                           [mt](const engine::Handle<MultilanguageText>& r) { return r.get() == mt; });
    if (it != multilanguageTexts.end()) multilanguageTexts.erase(it);
}

void MultilanguageManager::changeLanguage(int lang) {
    // Checked before anything is stored, so a refused index leaves both the setting and LANG as
    // they were. With no catalogue read there is no range to check, and the choice is still
    // stored.
    if (!data.empty() && (lang < 0 || lang >= static_cast<int>(data.size())))
        throw std::out_of_range(
            fmt::format("MultilanguageManager: no catalogue language {} ({} languages)", lang, data.size()));
    gameObject().world().service<engine::Settings>().setInt(LANG_KEY, lang);
    LANG = lang;
    // Labels destroyed since they registered read as empty; drop them on the way.
    std::erase_if(multilanguageTexts, [](const engine::Handle<MultilanguageText>& r) { return !r; });
    int updated = 0;
    // Walks a copy, so labels added or removed while updateText runs cannot invalidate the loop. A
    // label destroyed on the way reads as null and is skipped.
    for (const auto& ref : std::vector<engine::Handle<MultilanguageText>>(multilanguageTexts)) {
        MultilanguageText* mt = ref.get();
        if (!mt) continue;
        try {
            mt->updateText(getText(mt->nameID));
            ++updated;
        } catch (const std::out_of_range& e) {
            engine::Log::error("{}: {}; the label keeps its text", mt->gameObject().name(), e.what());
        }
    }
    engine::Trace::emit("language.changed", {{"language", lang}, {"cause", "change"}, {"labels", updated}});
}

} // namespace Model
