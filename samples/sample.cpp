/*
 * Turns a sample's command line into a running application and supplies the camera that code-built
 * scenes share. Both run functions read the options first and return the status at once if the run
 * is already over. Otherwise they choose the start scene, register component types, and hand the
 * options to an Application whose run() gives the exit status.
 */
#include "sample.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app_options.h"
#include "engine/app/application.h"
#include "engine/app/register_engine.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"

namespace samples {
namespace {

// The toy's command line, with the sample's start scene. false when the run is over
// (help shown, or bad options: `status` says which).
bool readOptions(int argc, char** argv, engine::AppOptions& options, int& status) {
    std::string error;
    // argv + 1 skips the program's own name, so the parser gets only the arguments after it.
    if (!engine::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        engine::Log::error("{}", error);
        status = engine::Application::exitBadStart;
        return false;
    }
    // Help also returns false, but with exitOk, so the caller stops without reporting a failure.
    if (options.help) {
        std::fputs(engine::commandLineHelp().c_str(), stdout);
        status = engine::Application::exitOk;
        return false;
    }
    options.defaultAssetRoots = {TB_ASSETS_BUILD_DIR, TB_ASSETS_SOURCE_DIR};
    return true;
}

} // namespace

int runSample(int argc, char** argv, const std::string& name, std::function<void(engine::World&)> build) {
    engine::AppOptions options;
    int status = 0;
    if (!readOptions(argc, argv, options, status)) return status;
    // Assigned after parsing, so the sample's name replaces any scene the parser put there.
    options.scene = name;
    options.buildScene = std::move(build);
    engine::registerEngineTypes();
    engine::Application app(std::move(options));
    return app.run();
}

int runSampleFile(int argc, char** argv, const std::string& sceneFile, const std::function<void()>& registerTypes) {
    engine::AppOptions options;
    int status = 0;
    if (!readOptions(argc, argv, options, status)) return status;
    options.scene = sceneFile;
    engine::registerEngineTypes();
    // The scene file names these types, so they must be registered before the application runs and
    // reads it.
    registerTypes();
    engine::Application app(std::move(options));
    return app.run();
}

engine::Camera& addMainCamera(engine::World& world, engine::Color background) {
    engine::GameObject* object = world.createObject("Main Camera");
    object->setTag("MainCamera");
    object->transform().setPosition({0, 0, -10});
    auto* camera = object->addComponent<engine::Camera>();
    camera->orthographicSize = 5.4f;
    camera->backgroundColor = background;
    return *camera;
}

} // namespace samples
