/*
 * Forwards events to the sink kept by the current world; without a world or a sink, emit() drops
 * the event and its fields.
 */
#include "engine/core/trace.h"

#include "engine/core/world.h"

namespace engine {

bool Trace::enabled() {
    const World* w = World::currentOrNull();
    return w && w->traceSink();
}

void Trace::emit(std::string_view event, std::initializer_list<TraceField> fields) {
    if (const World* w = World::currentOrNull(); w && w->traceSink()) w->traceSink()(event, fields);
}

void Trace::setSink(Sink s) {
    if (World* w = World::currentOrNull()) w->setTraceSink(std::move(s));
}

} // namespace engine
