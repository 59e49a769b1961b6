#pragma once
// The one guard around calls into components: the world's call moments and routine steps,
// editor-wired event calls and every entry of a callback list go through guarded(). An
// exception that escapes the call is logged, naming the receiver, and does not propagate,
// so one faulty receiver never stops the frame or the receivers after it.

#include <exception>
#include <string_view>

namespace engine {

class Object;

/// Logs a failure of `what` on `receiver` as an error: "<object>: <Type>.<what>: <message>"
/// for a component, "<object>: <what>: <message>" for a scene object, "<what>: <message>"
/// for a call without a receiver in the scene.
void logFailure(const Object* receiver, std::string_view what, std::string_view message);

/// Runs `fn`; an exception that escapes it is logged with logFailure. Returns whether `fn`
/// returned normally.
template <class F>
bool guarded(const Object* receiver, std::string_view what, F&& fn) {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        logFailure(receiver, what, e.what());
    } catch (...) {
        logFailure(receiver, what, "unknown error");
    }
    return false;
}

} // namespace engine
