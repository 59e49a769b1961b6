/*
 * Turns a failure caught by guarded() into one logged error line whose prefix depends on the
 * receiver.
 */
#include "engine/core/guard.h"

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"

namespace engine {

void logFailure(const Object* receiver, std::string_view what, std::string_view message) {
    // A null receiver fails this cast too and reaches the last branch.
    if (auto* c = dynamic_cast<const Component*>(receiver))
        Log::error("{}: {}.{}: {}", c->name(), describeType(*c), what, message);
    else if (receiver)
        Log::error("{}: {}: {}", receiver->name(), what, message);
    else
        Log::error("{}: {}", what, message);
}

} // namespace engine
