// The settings store's file: read as it is on disk, then a value written and read back;
// every key of a file that was a JSON object is still in the file after the write.

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/data/input_file.h"
#include "engine/data/settings.h"
#include "engine/data/strict_json.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUp();
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("tinyband-fuzz-settings-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(dir, ec)) std::filesystem::remove(e.path(), ec);
    const auto file = dir / "settings.json";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    engine::Settings s(file);
    const int before = s.getInt("LENGUAGE", -1);
    s.setInt("LENGUAGE", before + 1);
    engine::Settings again(file);
    if (again.getInt("LENGUAGE", -1) != before + 1) __builtin_trap(); // a written value is read back
    try {
        const auto original = engine::parseStrictJson(fuzz::text(data, size));
        if (!original.is_object() || size > engine::InputLimits::maxSettingsBytes) return 0;
        std::ifstream in(file, std::ios::binary);
        const auto written = engine::parseStrictJson(std::string(std::istreambuf_iterator<char>(in), {}));
        for (const auto& [key, value] : original.items())
            if (!written.contains(key)) __builtin_trap(); // a value of the file was lost
    } catch (const engine::StrictJsonError&) {
        // not a JSON document: kept aside as corrupt, not rewritten
    }
    return 0;
}
