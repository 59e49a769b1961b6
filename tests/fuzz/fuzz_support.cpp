/*
 * The first setUp call does all the work inside a static's initialiser and fills one shared rules
 * object, which rules() hands out by reference.
 */
#include "fuzz_support.h"

#include <string>

#include "engine/app/register_engine.h"
#include "engine/core/log.h"
#include "engine/data/resources.h"
#include "engine/scenefile/project_settings.h"
#include "engine/scenefile/scene_document.h"
#include "src/register.h"

namespace fuzz {

namespace {
engine::SceneRules projectRules;
} // namespace

// Call setUp first: until then this refers to default-constructed rules.
const engine::SceneRules& rules() { return projectRules; }

void setUp() {
    static const bool done = [] {
        engine::Log::setEcho(false);
        engine::Resources::setRoots({TB_ASSETS_BUILD_DIR, TB_ASSETS_SOURCE_DIR});
        engine::registerEngineTypes();
        registerSystemTypes();
        std::string error;
        // If the project fails to load, the default rules stay and set-up still counts as done.
        if (auto project = engine::loadProjectSettings("project.json", error)) projectRules = engine::sceneRulesOf(*project);
        return true;
    }();
    (void)done;
}

} // namespace fuzz
