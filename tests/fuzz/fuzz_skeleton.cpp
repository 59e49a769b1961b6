// Skeleton files.

#include "engine/skeleton/skeleton_data.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUp();
    std::string error;
    auto skeleton = engine::SkeletonData::parse(fuzz::text(data, size), "fuzz.json", error);
    if (!skeleton) return 0;
    // Walks the list of an accepted skeleton, so that a broken range would show up here.
    for (const auto& animation : skeleton->animations()) (void)animation;
    return 0;
}
