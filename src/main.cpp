// The tinyband program: the toy in a window, or headless for tests and recordings.
// See `tinyband --help` and engine/app/application.h.

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/app/app_options.h"
#include "engine/app/application.h"
#include "engine/app/register_engine.h"
#include "engine/core/log.h"
#include "src/game/game.h"
#include "src/register.h"

namespace {

// Takes the toy's own option out of the arguments before the engine reads them:
// --minigame NAME opens the game screen on that minigame. false with a message when NAME
// is missing.
bool takeMinigameOption(std::vector<std::string>& args, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string value;
        if (args[i] == "--minigame") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = "--minigame needs a value (the name of a minigame, e.g. home or guitar)";
                return false;
            }
            value = args[i + 1];
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        } else if (args[i].starts_with("--minigame=")) {
            value = args[i].substr(11);
            if (value.empty()) {
                error = "--minigame needs a value (the name of a minigame, e.g. home or guitar)";
                return false;
            }
            args.erase(args.begin() + static_cast<long>(i));
        } else {
            continue;
        }
        Game::startMinigame = value;
        --i;
    }
    return true;
}

constexpr const char* kToyHelp = R"(
Toy options:
  --minigame NAME             Open the game screen on this minigame, by the name of its
                              object (without case): home (default), guitar, ... (one for
                              every minigame package, see docs/minigames.md).
)";

// Where the resources are: next to an installed binary (<prefix>/bin/tinyband finds
// <prefix>/share/tinyband/assets), otherwise the build tree it was built in.
std::vector<std::filesystem::path> assetRoots() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path installed = exe.parent_path() / TB_INSTALL_ASSETS_FROM_BIN;
        if (std::filesystem::exists(installed / "project.json", ec)) return {installed.lexically_normal()};
    }
    return {TB_ASSETS_BUILD_DIR, TB_ASSETS_SOURCE_DIR};
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    engine::AppOptions options;
    std::string error;
    if (!takeMinigameOption(args, error) || !engine::parseCommandLine(args, options, error)) {
        engine::Log::error("{}", error);
        return engine::Application::exitBadStart;
    }
    if (options.help) {
        std::fputs(engine::commandLineHelp().c_str(), stdout);
        std::fputs(kToyHelp, stdout);
        return engine::Application::exitOk;
    }
    options.defaultAssetRoots = assetRoots();

    engine::registerEngineTypes();
    registerSystemTypes();

    engine::Application app(std::move(options));
    return app.run();
}
