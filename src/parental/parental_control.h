#pragma once
// The parental gate: a keypad panel that stands between a child and an action meant for
// grown-ups. Opening it spells three different digits from 0 to 8 in words of the current
// language (string group "numbers"); the caller's completion callback runs only once the
// keys of those three digits have been pressed in order. Three wrong keys in one opening
// close it and run the close callback. The panel's keypad buttons call
// pressKeyUnlockPanel(digit), its close button closeUnlockPanel() (and hides the panel).
//
// Orders that callers may rely on: on success the completion callback runs while the panel
// is still active, then the panel is deactivated; on running out of attempts the panel is
// deactivated first, then the close callback runs.
//
// Secret actions: 7-key codes (each entry key + 1) recognised while keys are typed; while the
// typed keys are still the start of a registered code, running out of attempts does not
// close the gate. The toy itself registers none.
//
// Trace: "gate.open" {object, question: the three digits, e.g. "407"}, "gate.key" {object,
// key, correct, attemptsLeft, progress}, "gate.unlock" {object}, "gate.close" {object, cause
// "attempts" | "user"}, "gate.secret" {object} when a whole secret code has been typed.

#include <vector>

#include "engine/core/callback.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class AudioSource;
class Label;
} // namespace engine

namespace Model {

class SecretAction {
public:
    /// Skipped once its receiver is destroyed (see engine::Callback).
    using SecretActionCallback = engine::Callback<>;
    static constexpr int SECRET_CODE_LENGTH = 7;
    /// Each entry is a key + 1 (1 for key 0 ... 10 for key 9).
    std::vector<int> secretCode = std::vector<int>(SECRET_CODE_LENGTH, 0);
    SecretActionCallback secretActionCallback;
};

class ParentalControl : public engine::Behaviour {
public:
    /// Skipped once its receiver is destroyed: a caller that goes away takes its callbacks
    /// with it.
    using ParentalControlCallback = engine::Callback<>;

    /// Registered as "ParentalControl": field "modalLockPassTexts" (labels, at least three);
    /// methods "openUnlockPanel", "pressKeyUnlockPanel" (int), "closeUnlockPanel".
    static void registerType();

    static constexpr const char* kHighlight = "#FFD83A";
    static constexpr const char* kNormal = "#FFFFFF";
    static constexpr int kAttempts = 3;

    /// The labels of the question: the first three show the digits; all are re-coloured together.
    std::vector<engine::Handle<engine::Label>> modalLockPassTexts;

    void openUnlockPanel();
    void pressKeyUnlockPanel(int key);
    /// Runs the close callback and marks the gate closed; hiding the panel is left to the caller.
    void closeUnlockPanel();
    void updateQuestionBlockModal(const std::vector<int>& pass);
    /// 0: every label white; n (1..3): label n - 1 highlighted, the others unchanged.
    void showSuccessPassBlockModal(short index);

    /// Replace the one completion (close) callback.
    void addCompleteCallback(ParentalControlCallback cb) { onUnlockControlCallback = std::move(cb); }
    void addCloseCallback(ParentalControlCallback cb) { onCloseControlCallback = std::move(cb); }
    void addSecretAction(SecretAction secretAction) { secretActions.push_back(std::move(secretAction)); }

    bool isOpen() const { return modalIsOpen; }

    // Read by tests and the scene dump's users.
    const std::vector<int>& question() const { return passBlockPanel; }
    int progress() const { return indexNumberPass; }
    int attemptsLeft() const { return blockPanelAttemps; }
    bool secretEntry() const { return waitToSecretKey; }

protected:
    void awake() override;

private:
    void ensureMade();

    ParentalControlCallback onUnlockControlCallback;
    ParentalControlCallback onCloseControlCallback;
    std::vector<int> pass;
    std::vector<SecretAction> secretActions;
    std::vector<int> passBlockPanel;
    short indexNumberPass = 0;
    short blockPanelAttemps = 0;
    engine::Handle<engine::AudioSource> audioSource;
    bool modalIsOpen = false;
    bool waitToSecretKey = false;
};

} // namespace Model
