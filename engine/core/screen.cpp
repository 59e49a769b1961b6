/*
 * Forwards screen size queries and changes to the current world.
 */
#include "engine/core/screen.h"

#include "engine/core/world.h"

namespace engine {

namespace {
// Its default member values answer width() and height() when there is no world.
const World::ScreenSize noWorld;
}

int Screen::width() {
    const World* w = World::currentOrNull();
    return (w ? w->screen() : noWorld).width;
}

int Screen::height() {
    const World* w = World::currentOrNull();
    return (w ? w->screen() : noWorld).height;
}

void Screen::setSize(int w, int h) {
    if (World* world = World::currentOrNull()) world->setScreenSize(w, h);
}

} // namespace engine
