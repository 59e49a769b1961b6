/*
 * Runs a gate that shows three digits as words and unlocks when their keys are pressed in order.
 * openUnlockPanel shuffles the digits and resets the progress, the attempts and the typed keys;
 * pressKeyUnlockPanel then tests each key against the secret codes first and the question second.
 * The first three entries of passBlockPanel are the question, read both for the labels and for the
 * check. The owner hears of the outcome through callbacks, copied before the call so that they may
 * be replaced while running.
 */
#include "src/parental/parental_control.h"

#include <stdexcept>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/core/type_registry.h"
#include "engine/text/label.h"
#include "src/app/tools.h"
#include "src/localisation/multilanguage_strings.h"

namespace Model {

void ParentalControl::registerType() {
    engine::registerType<ParentalControl>("ParentalControl")
        .field("modalLockPassTexts", &ParentalControl::modalLockPassTexts)
        .method("openUnlockPanel", &ParentalControl::openUnlockPanel)
        .method("pressKeyUnlockPanel", &ParentalControl::pressKeyUnlockPanel)
        .method("closeUnlockPanel", &ParentalControl::closeUnlockPanel);
}

void ParentalControl::awake() { ensureMade(); }

// Called from awake, from opening and from each key press, so whichever comes first does the
// set-up. The digits are filled in only while the list is empty; otherwise a key press would
// overwrite the shuffled question.
void ParentalControl::ensureMade() {
    if (passBlockPanel.empty()) passBlockPanel = Helpers::Tools::GenerateConsecutiveNumbers(0, 9);
    if (!audioSource) audioSource = getComponent<engine::AudioSource>();
}

void ParentalControl::openUnlockPanel() {
    // Activating an inactive panel runs awake here, so the digits exist before they are shuffled.
    gameObject().setActive(true);
    ensureMade();
    modalIsOpen = true;
    // The numbers are consecutive, hence without repeats, so the question has three different
    // digits.
    Helpers::Tools::ShuffleNumbers(passBlockPanel);
    updateQuestionBlockModal(passBlockPanel);
    indexNumberPass = 0;
    blockPanelAttemps = kAttempts;
    showSuccessPassBlockModal(0);
    pass.clear();
    waitToSecretKey = true;
    if (engine::Trace::enabled()) {
        const std::string q = std::to_string(passBlockPanel[0]) + std::to_string(passBlockPanel[1]) +
                              std::to_string(passBlockPanel[2]);
        engine::Trace::emit("gate.open", {{"object", name()}, {"question", q}});
    }
}

void ParentalControl::updateQuestionBlockModal(const std::vector<int>& digits) {
    if (modalLockPassTexts.size() < 3 || digits.size() < 3) {
        engine::Log::error("{}: the gate needs three question labels and three digits", name());
        return;
    }
    for (int i = 0; i < 3; ++i) {
        engine::Label* label = modalLockPassTexts[static_cast<std::size_t>(i)].get();
        std::string word;
        try {
            // The digit serves as the index, so the group "numbers" must list its words in digit
            // order from zero. Without a table, the digits 4, 7, 1 show as "4,", "7," and "1".
            word = MultilanguageStrings::instance ? MultilanguageStrings::instance->getText("numbers", digits[i])
                                                  : std::to_string(digits[i]);
        } catch (const std::out_of_range& e) {
            // A table without a word for the digit: the digit itself keeps the gate usable.
            engine::Log::error("{}: {}", name(), e.what());
            word = std::to_string(digits[i]);
        }
        if (label) label->text = word + (i < 2 ? "," : "");
    }
}

// Zero recolours all labels as normal; n from 1 highlights label n - 1 and leaves the others
// alone, so the highlights build up with the progress.
void ParentalControl::showSuccessPassBlockModal(short index) {
    if (index == 0) {
        const engine::Color white = Helpers::Tools::hexToColor(kNormal);
        for (auto& ref : modalLockPassTexts)
            if (engine::Label* label = ref.get()) label->setColor(white);
        return;
    }
    const std::size_t at = static_cast<std::size_t>(index - 1);
    if (at < modalLockPassTexts.size())
        if (engine::Label* label = modalLockPassTexts[at].get()) label->setColor(Helpers::Tools::hexToColor(kHighlight));
}

void ParentalControl::pressKeyUnlockPanel(int key) {
    ensureMade();
    pass.push_back(key + 1);

    // The flag stays true while the keys typed since opening are the beginning of some secret
    // code, and once it drops no search is made until the next opening. For a code stored as 1, 1,
    // 5, ... the keys 0, 0 keep it up and a key 3, recorded as 4, drops it.
    if (waitToSecretKey) {
        const std::size_t typed = pass.size();
        waitToSecretKey = false;
        const SecretAction* matching = nullptr;
        for (const SecretAction& action : secretActions) {
            bool prefix = typed <= action.secretCode.size();
            for (std::size_t p = 0; prefix && p < typed; ++p) prefix = action.secretCode[p] == pass[p];
            if (prefix) {
                waitToSecretKey = true;
                matching = &action;
                break;
            }
        }
        // At full length a matching prefix is the whole code. If two actions share a code, only
        // the one registered first runs.
        if (typed == SecretAction::SECRET_CODE_LENGTH && waitToSecretKey && matching) {
            waitToSecretKey = false;
            engine::Trace::emit("gate.secret", {{"object", name()}});
            // A copy: the callback may register further actions.
            if (auto cb = matching->secretActionCallback) cb();
        }
    }

    // The key counts as an answer even when it has just completed a secret code. The bound keeps
    // the index inside the three question digits.
    const bool correct = indexNumberPass < 3 && key == passBlockPanel[static_cast<std::size_t>(indexNumberPass)];
    if (correct) {
        ++indexNumberPass;
        showSuccessPassBlockModal(indexNumberPass);
    } else {
        // A wrong key costs an attempt and sends the progress back to the start, without counting
        // as a new first key. For the question 4, 7, 1 the keys 4, 4 leave the progress at 0, and
        // 4 must be pressed again.
        indexNumberPass = 0;
        showSuccessPassBlockModal(0);
        --blockPanelAttemps;
    }
    engine::Trace::emit("gate.key", {{"object", name()},
                                     {"key", key},
                                     {"correct", correct},
                                     {"attemptsLeft", static_cast<int>(blockPanelAttemps)},
                                     {"progress", static_cast<int>(indexNumberPass)}});

    if (correct && indexNumberPass == 3) {
        engine::Trace::emit("gate.unlock", {{"object", name()}});
        // Completion first, while the panel still shows; then the panel goes.
        if (auto cb = onUnlockControlCallback) cb();
        gameObject().setActive(false);
        modalIsOpen = false;
        waitToSecretKey = false;
    } else if (!correct && blockPanelAttemps <= 0 && !waitToSecretKey) {
        // The panel goes first; then the caller hears of it.
        gameObject().setActive(false);
        engine::Trace::emit("gate.close", {{"object", name()}, {"cause", "attempts"}});
        if (auto cb = onCloseControlCallback) cb();
        modalIsOpen = false;
    }

    // A key that has just closed the gate is not heard: its panel is gone.
    if (engine::AudioSource* sound = audioSource.get(); sound && gameObject().activeInHierarchy()) sound->play();
}

// Tells the callback and clears the flag but leaves the object active, unlike the closings in
// pressKeyUnlockPanel.
void ParentalControl::closeUnlockPanel() {
    engine::Trace::emit("gate.close", {{"object", name()}, {"cause", "user"}});
    if (auto cb = onCloseControlCallback) cb();
    modalIsOpen = false;
}

} // namespace Model
