#pragma once
// The language manager: which language the toy speaks (remembered in the stored settings
// under "LENGUAGE"), the XML text catalogue read once into one dictionary per language, and
// the localised labels kept in step with the current language.
//
// Language index: 0 English, 1 Spanish, 2 Portuguese; the position of a "language" element
// in the catalogue, of a block in the string table and of a folder in the sound table.
//
// The catalogue is the text resource "Game/multilanguage-text" or, only when that does not
// exist, "Model/multilanguage-text" (never both):
//   <languages>
//     <language name="English"> <welcome>Hello!</welcome> ... </language>   index 0
//     <language name="Español"> ... </language>                              index 1
//   </languages>
// An entry's key is its element name, its value all text inside it (nested elements
// included; runs of only white space dropped). "\n" written as backslash-n becomes a line
// break in labels.
//
// Faults are logged and never stop the toy: a missing or malformed catalogue (the message
// names the file and line) leaves no texts, a key missing from the current language makes
// getText throw std::out_of_range naming the key (labels keep the text they had), and a
// stored index that the catalogue has no language for falls back to English for this run
// without overwriting the stored value.
//
// Trace: "language.changed" {language, cause "start", catalogue, languages} once the
// preference and the catalogue are loaded, and {language, cause "change", labels} on every
// changeLanguage.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Model {

class MultilanguageText;

class MultilanguageManager : public engine::Behaviour {
public:
    /// Registered as "MultilanguageManager" (no fields; made by Init).
    static void registerType();

    static constexpr int ENG = 0;
    static constexpr int SPA = 1;
    static constexpr int POR = 2;
    static constexpr const char* LANG_KEY = "LENGUAGE";
    /// Device-language codes by language index when Init is given none: English, Spanish.
    static inline const std::vector<int> DEFAULT_LANGS{10, 34};

    /// Device-language code for each language index.
    std::vector<int> langs;

    /// The one manager (empty until Init, and again once its world is gone).
    static inline engine::Handle<MultilanguageManager> instance;
    /// Set by the first Init of the world's lifetime.
    static inline bool initFlag = false;

    /// Creates "[MultilanguageText]" with the manager (surviving scene loads), sets `langs`
    /// (empty: DEFAULT_LANGS), loads the language preference and the catalogue. Only the
    /// first call does anything.
    static void Init(std::vector<int> langs = {});

    /// LANG from the stored "LENGUAGE"; on the first start from the device language
    /// (compared with langs[1], langs[2] ...; not found: English), then stored.
    void loadLenguagePreference();
    /// Reads the catalogue into `data`; a fault is logged and leaves what was read.
    void loadData();

    /// Shows mt's text in the current language, then registers it.
    void addMultilanguageText(MultilanguageText* mt);
    void removeMultilanguageText(MultilanguageText* mt);
    /// Stores `lang`, makes it current and re-sets every registered label, in registration
    /// order (also when it is already current). A label whose key is missing keeps its text
    /// and the rest are still updated.
    void changeLanguage(int lang);
    int language() const { return LANG; }
    /// The current language's text for the key, unchanged ("\n" stays backslash-n).
    /// Throws std::out_of_range naming the key when it is missing.
    const std::string& getText(std::string_view nameID) const;

    /// Number of catalogue languages read.
    int languageCount() const { return static_cast<int>(data.size()); }
    /// The resource the catalogue came from ("Game/multilanguage-text"), empty if none.
    const std::string& catalogueSource() const { return source_; }
    std::size_t registeredLabels() const { return multilanguageTexts.size(); }

    void awake() override;
    void onDestroy() override;

private:
    static constexpr const char* DEFAULT_MODEL_PATH = "Model/multilanguage-text.xml";
    static constexpr const char* DEFAULT_GAME_PATH = "Game/multilanguage-text.xml";

    /// The language dictionaries are read with LANG clamped to the catalogue.
    int dataIndex() const;

    int LANG = 0;
    std::vector<engine::Handle<MultilanguageText>> multilanguageTexts;
    std::vector<std::unordered_map<std::string, std::string>> data;
    std::string source_;
};

} // namespace Model
