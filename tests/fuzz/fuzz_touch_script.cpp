// Touch scripts: read and checked, then played for the frames they cover.

#include <algorithm>
#include <vector>

#include "engine/app/touch_script.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUp();
    std::string error;
    auto script = engine::TouchScript::parse(fuzz::text(data, size), "touch.json", error);
    if (!script) return 0;
    script->setTargetScreen(1280, 720);
    std::vector<engine::Touch> touches;
    // Caps playback at 2000 frames, so a script naming a huge last frame cannot stall the run.
    const std::uint64_t last = std::min<std::uint64_t>(script->lastFrame(), 2000);
    // Goes one frame past the end: a last frame of 10 plays frames 1 to 11.
    for (std::uint64_t frame = 1; frame <= last + 1; ++frame) {
        touches.clear();
        script->touchesAt(frame, touches);
        (void)script->mouseAt(frame);
    }
    return 0;
}
