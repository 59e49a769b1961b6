// The tinyband program: the toy in a window, or headless for tests and recordings.
// See `tinyband --help` and engine/app/application.h.

#include <cstdio>
#include <string>
#include <vector>

#include "engine/app/app_options.h"
#include "engine/app/application.h"
#include "engine/app/register_engine.h"
#include "engine/core/log.h"
#include "src/register.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    engine::AppOptions options;
    std::string error;
    if (!engine::parseCommandLine(args, options, error)) {
        engine::Log::error("{}", error);
        return engine::Application::exitBadStart;
    }
    if (options.help) {
        std::fputs(engine::commandLineHelp().c_str(), stdout);
        return engine::Application::exitOk;
    }
    options.defaultAssetRoots = {TB_ASSETS_BUILD_DIR, TB_ASSETS_SOURCE_DIR};

    engine::registerEngineTypes();
    registerSystemTypes();

    engine::Application app(std::move(options));
    return app.run();
}
