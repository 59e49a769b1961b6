/*
 * Funnels the five touch callbacks into one writer, so that targets sharing a log leave one
 * ordered record of who was called and with which finger.
 */
#pragma once
// A touch target that writes every call into a shared log, e.g. "T.began(0)".

#include <string>
#include <vector>

#include "src/input/touch_handler_interface.h"

class RecordingTarget : public TouchHandlerInterface {
public:
    std::vector<std::string>* log = nullptr;

    void onTouchBegan(int id, glm::vec2) override { write("began", id); }
    void ontouchStationary(int id, glm::vec2) override { write("stationary", id); }
    void onTouchMoved(int id, glm::vec2) override { write("moved", id); }
    void onTouchEnded(int id, glm::vec2) override { write("ended", id); }
    void onTouchPressed(int id, glm::vec2) override { write("pressed", id); }

    // The protected registry, for checks.
    static std::vector<int>& registry() { return fingerIds; }
    // Sets the tracked finger and registers the id together, so a test can check that destroying
    // the target frees it.
    void own(int id) {
        actualTouchFingerId = id;
        addFingerId(id);
    }
    bool pointerOverUi() const { return isPointerOverUIObject(); }

private:
    void write(const char* what, int id) {
        // With no log set the call is dropped.
        if (log) log->push_back(name() + "." + what + "(" + std::to_string(id) + ")");
    }
};
