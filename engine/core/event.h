#pragma once
// Editor-wired events: an ordered list of calls (a method of a component type on a target
// scene object, with an optional argument) set by a scene file, plus listeners that code
// adds. invoke() makes the calls in order, then calls the listeners.

#include <string>
#include <vector>

#include "engine/core/callback.h"
#include "engine/core/value.h"

namespace engine {

class GameObject;

class Event {
public:
    struct Call {
        Ref<GameObject> target;
        std::string component; // registered type name
        std::string method;
        bool hasArgument = false;
        Value argument;
    };

    const std::vector<Call>& calls() const { return calls_; }
    void setCalls(std::vector<Call> calls) { calls_ = std::move(calls); }
    void addCall(Call call) { calls_.push_back(std::move(call)); }

    void addListener(const Callback<>& listener) { listeners_.subscribe(listener); }
    void removeListener(const Callback<>& listener) { listeners_.unsubscribe(listener); }
    void removeAllListeners() { listeners_.clear(); }

    /// Makes every call whose target still exists, then calls the listeners. A call whose
    /// component or method is missing is logged and skipped; an exception in one call is
    /// logged and the next call still runs.
    void invoke() const;

private:
    std::vector<Call> calls_;
    CallbackList<> listeners_;
};

} // namespace engine
