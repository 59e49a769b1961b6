#pragma once
// Editor-wired events: an ordered list of calls (a method of a component type on a target
// scene object, with an optional argument) set by a scene file, plus listeners that code
// adds. invoke() makes the calls in order, then calls the listeners.
//
// Each call finds its component and method once, when the calls are set (a scene build, a
// copy) or added; invoking goes straight to them. A call whose component was not there yet,
// or has been destroyed since, looks again at its next invocation.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/callback.h"
#include "engine/core/value.h"

namespace engine {

class Component;
class GameObject;

class Event {
public:
    struct Call {
        Handle<GameObject> target;
        std::string component; // registered type name
        std::string method;
        bool hasArgument = false;
        Value argument;
    };

    const std::vector<Call>& calls() const { return calls_; }
    void setCalls(std::vector<Call> calls);
    void addCall(Call call);

    void addListener(const Callback<>& listener) { listeners_.subscribe(listener); }
    void removeListener(const Callback<>& listener) { listeners_.unsubscribe(listener); }
    void removeAllListeners() { listeners_.clear(); }

    /// Makes every call whose target still exists, then calls the listeners. A call whose
    /// component or method is missing is logged and skipped; an exception in one call is
    /// logged and the next call still runs.
    void invoke() const;

private:
    /// Where a call goes: its component on the target and the registered method.
    struct Binding {
        Handle<Component> component;
        std::function<void(Component&, const Value*)> method;
    };
    static Binding bind(const Call& call);

    std::vector<Call> calls_;
    mutable std::vector<Binding> bindings_; // one per call
    CallbackList<> listeners_;
};

} // namespace engine
