/*
 * Turns lifecycle calls into "object.method" strings in one journal shared by all Recorder
 * instances, so calls on different objects line up in a single order.
 */
#pragma once
// A component that records every lifecycle moment it receives, for order tests.

#include <string>
#include <vector>

#include "engine/core/world.h"

namespace testing_support {

// Being inline, this gives each including source file the same vector. Entries stay until a caller
// clears them.
inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

class Recorder : public engine::Behaviour {
public:
    void awake() override { note("awake"); }
    void onEnable() override { note("onEnable"); }
    void onDisable() override { note("onDisable"); }
    void start() override { note("start"); }
    void update() override { note("update"); }
    void lateUpdate() override { note("lateUpdate"); }
    void onGUI() override { note("onGUI"); }
    void onSceneLoaded() override { note("onSceneLoaded"); }
    void onDestroy() override { note("onDestroy"); }

private:
    void note(const char* what) { journal().push_back(name() + "." + what); }
};

} // namespace testing_support
