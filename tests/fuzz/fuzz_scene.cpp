// Scene and template documents: read and checked, and when they pass, built into a world
// (creation steps and all) and stepped once.

#include "engine/core/world.h"
#include "engine/scenefile/scene_builder.h"
#include "engine/scenefile/scene_document.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUp();
    // The first byte picks scene or template, so both share one corpus.
    const bool templateFile = size > 0 && (data[0] & 1);
    std::string error;
    auto doc = engine::parseSceneDocument(fuzz::text(data, size), "fuzz.json", templateFile, error, fuzz::rules());
    if (!doc) return 0;
    engine::World world;
    engine::buildSceneDocument(world, *doc, nullptr, error);
    world.step(1.0 / 60.0);
    return 0;
}
