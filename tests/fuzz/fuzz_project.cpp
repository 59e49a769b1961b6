// The project settings.

#include "engine/scenefile/project_settings.h"
#include "fuzz_support.h"

// Settings and error text are both dropped; a run fails only by crashing or a sanitizer report.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUp();
    std::string error;
    engine::parseProjectSettings(fuzz::text(data, size), "project.json", error);
    return 0;
}
