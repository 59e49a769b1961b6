// The settings store's file: read as it is on disk, then a value written and read back.

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/data/settings.h"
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
    return 0;
}
