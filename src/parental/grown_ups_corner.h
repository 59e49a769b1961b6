#pragma once
// GrownUpsCorner: the small button in a corner of the game screen that leads to the
// grown-ups' panel. Two taps on it within `tapWindow` seconds open the parental gate (a
// single stray tap only pops); the gate's question answered, the corner panel (`panel`)
// is activated and slides in. Its buttons call back here for the languages
// (setLanguage(0|1|2)); the music switch, the privacy policy and the close button are
// wired to their own components in the scene. The button of the current language
// (`languageButtons`, one picture per language index) is shown in `markColor`, the others
// in white, from the moment the panel opens and at once after every change.
//
// `onGateOpen` fires as the gate opens (the scene rests the instruments), `onGateClosed`
// when the gate closes without success (the scene wakes them again); once the panel is open
// its own exit wakes them.
//
// No secret code is built in. A deployment that wants one stores it under the setting
// "parental_secret_code" (seven digits, 0 to 9999999, leading zeros implied): typing those
// keys on the gate then opens the corner too. Without the setting the gate registers no
// secret action at all.
//
// Trace: "corner.tap" {object, taps: 1 | 2}, "corner.open" {object} when the panel opens.

#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
class Image;
} // namespace engine

namespace Model {
class ParentalControl;
}

class GrownUpsCorner : public engine::Behaviour {
public:
    /// Registered as "GrownUpsCorner": fields "gate", "panel", "tapWindow", "onGateOpen",
    /// "onGateClosed", "languageButtons", "markColor"; methods "tap", "openGate",
    /// "setLanguage" (int).
    static void registerType();

    engine::Handle<Model::ParentalControl> gate;
    engine::Handle<engine::GameObject> panel;
    /// Longest time between the two taps that open the gate, in seconds.
    float tapWindow = 0.7f;
    engine::Event onGateOpen;
    engine::Event onGateClosed;
    /// The pictures of the language buttons, by language index (missing ones are skipped).
    std::vector<engine::Handle<engine::Image>> languageButtons;
    /// The colour of the current language's button picture (the gate's yellow, #FFD83A).
    engine::Color markColor{1.0f, 216.0f / 255.0f, 58.0f / 255.0f, 1.0f};

    /// One tap on the corner button (wired to its click); the second within tapWindow opens the gate.
    void tap();
    /// Opens the gate at once (what the second tap does).
    void openGate();
    /// Makes `lang` the toy's language (stored), relabelling every label.
    void setLanguage(int lang);

    bool busy() const;

    static constexpr const char* SECRET_CODE_KEY = "parental_secret_code";

protected:
    void start() override;

private:
    void secretUnlocked();
    void markLanguage();
    void unlocked();
    void gateClosed();

    double lastTap_ = -1.0e9;
};
