/*
 * Opens a panel for grown-ups behind a gate and lets them choose the language there. Two quick
 * taps lead through openGate to the gate, which reports back to unlocked or gateClosed. A code
 * stored in the settings, handed to the gate in start, reaches the same unlocked by way of
 * secretUnlocked. The time of the last tap is kept between calls to pair the taps.
 */
#include "src/parental/grown_ups_corner.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/trace.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/data/settings.h"
#include "engine/ui/image.h"
#include "src/analytics/first_visit.h"
#include "src/localisation/multilanguage_manager.h"
#include "src/parental/parental_control.h"

void GrownUpsCorner::registerType() {
    engine::registerType<GrownUpsCorner>("GrownUpsCorner")
        .field("gate", &GrownUpsCorner::gate)
        .field("panel", &GrownUpsCorner::panel)
        .field("tapWindow", &GrownUpsCorner::tapWindow)
        .field("onGateOpen", &GrownUpsCorner::onGateOpen)
        .field("onGateClosed", &GrownUpsCorner::onGateClosed)
        .field("languageButtons", &GrownUpsCorner::languageButtons)
        .field("markColor", &GrownUpsCorner::markColor)
        .method("tap", &GrownUpsCorner::tap)
        .method("openGate", &GrownUpsCorner::openGate)
        .method("setLanguage", &GrownUpsCorner::setLanguage);
}

// True while the gate or the panel is showing, which makes tap ignore further taps; a missing gate
// or panel counts as not showing.
bool GrownUpsCorner::busy() const {
    const engine::GameObject* p = panel.get();
    return (gate && gate->gameObject().activeSelf()) || (p && p->activeSelf());
}

void GrownUpsCorner::start() {
    const engine::Settings& settings = gameObject().world().service<engine::Settings>();
    Model::ParentalControl* g = gate.get();
    // Without a gate or a stored code there is nothing to add, and the corner still works by taps.
    if (!g || !settings.hasKey(SECRET_CODE_KEY)) return;
    const int code = settings.getInt(SECRET_CODE_KEY);
    if (code < 0 || code > 9999999) {
        engine::Log::error("{}: the setting {} must be seven digits (0 to 9999999), not {}; no secret code",
                           name(), SECRET_CODE_KEY, code);
        return;
    }
    Model::SecretAction action;
    int rest = code;
    // Takes digits from the right and fills the array from its end, so leading zeros are kept.
    // Each digit is stored plus one: 42 in seven places is 0000042 and becomes 1, 1, 1, 1, 1, 5,
    // 3.
    for (int i = Model::SecretAction::SECRET_CODE_LENGTH - 1; i >= 0; --i, rest /= 10)
        action.secretCode[static_cast<std::size_t>(i)] = rest % 10 + 1;
    // Must be set before the next line moves the action away.
    action.secretActionCallback = {this, &GrownUpsCorner::secretUnlocked};
    g->addSecretAction(std::move(action));
    engine::Log::info("{}: a secret code from the settings opens the corner", name());
}

void GrownUpsCorner::secretUnlocked() {
    // The code skips the gate's normal completion, so the gate is hidden here before the panel
    // appears.
    if (Model::ParentalControl* g = gate.get()) g->gameObject().setActive(false);
    unlocked();
}

void GrownUpsCorner::tap() {
    if (busy()) return;
    const double now = engine::Time::time();
    // The window includes its end. With a window of 0.5 s, taps at 10.0 and 10.3 s make a pair.
    const bool second = now - lastTap_ <= static_cast<double>(tapWindow);
    engine::Trace::emit("corner.tap", {{"object", name()}, {"taps", second ? 2 : 1}});
    if (engine::AudioSource* sound = getComponent<engine::AudioSource>()) sound->play();
    if (second) {
        // Set far into the past so that a third quick tap counts as a first one and cannot pair
        // with the second.
        lastTap_ = -1.0e9;
        openGate();
    } else {
        lastTap_ = now;
    }
}

void GrownUpsCorner::openGate() {
    Model::ParentalControl* g = gate.get();
    if (!g) {
        engine::Log::error("{}: no parental gate to open", name());
        return;
    }
    // Both callbacks are in place before the panel opens, so neither outcome can go unheard.
    // Without a gate, onGateOpen is not invoked either.
    g->addCompleteCallback({this, &GrownUpsCorner::unlocked});
    g->addCloseCallback({this, &GrownUpsCorner::gateClosed});
    onGateOpen.invoke();
    g->openUnlockPanel();
}

void GrownUpsCorner::unlocked() {
    // Marked before the panel is shown, so it appears with the current language already
    // highlighted.
    markLanguage();
    if (engine::GameObject* p = panel.get()) p->setActive(true);
    engine::Trace::emit("corner.open", {{"object", name()}});
    FirstVisit::report(FirstVisit::grownUpsCorner);
}

void GrownUpsCorner::gateClosed() {
    // Once the corner is open, its own exit wakes the instruments.
    if (engine::GameObject* p = panel.get(); p && p->activeSelf()) return;
    onGateClosed.invoke();
}

void GrownUpsCorner::setLanguage(int lang) {
    if (Model::MultilanguageManager* manager = Model::MultilanguageManager::instance.get())
        manager->changeLanguage(lang);
    else
        engine::Log::info("{}: no language manager", name());
    // Runs after the change because markLanguage reads the language back from the manager, not
    // from the argument.
    markLanguage();
}

void GrownUpsCorner::markLanguage() {
    const Model::MultilanguageManager* manager = Model::MultilanguageManager::instance.get();
    // Without a manager, -1 matches no index and every button turns white.
    const int current = manager ? manager->language() : -1;
    // A button's position in the list is its language number, so reordering the list changes which
    // button is marked.
    for (std::size_t i = 0; i < languageButtons.size(); ++i)
        if (engine::Image* picture = languageButtons[i].get())
            picture->setColor(static_cast<int>(i) == current ? markColor : engine::Color::white());
}
