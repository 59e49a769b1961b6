// Linked into every test executable: headless tests never need a display or a sound card,
// whether they run under ctest or by hand. An environment that says otherwise wins.
#include <cstdlib>

namespace {
const bool environmentReady = [] {
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();
} // namespace
