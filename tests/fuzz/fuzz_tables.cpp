// The localised sound and string tables ({version, name, elements} JSON records).

#include "engine/data/json_record.h"
#include "fuzz_support.h"
#include "src/localisation/json_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUp();
    const auto text = fuzz::text(data, size);
    std::string error;
    (void)engine::readJsonRecord<Helpers::GeneralJsonFrame<Model::GroupSoundsJsonArray>>(text, "sounds", error);
    (void)engine::readJsonRecord<Helpers::GeneralJsonFrame<Model::GroupStringsJsonArray>>(text, "strings", error);
    return 0;
}
