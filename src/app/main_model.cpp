/*
 * Starts the shared services from the first app model to awake, and turns a button press into a
 * filled policy panel. The press starts a routine that settles on a source, the fetched page or
 * the shipped copy, and both paths end in showPolicy(), which fills the label, opens the panel and
 * emits the trace. The host is looked up on each request, from the override first and then from
 * the running project.
 */
#include "src/app/main_model.h"

#include <stdexcept>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/data/resources.h"
#include "engine/net/http_request.h"
#include "engine/scenefile/project_settings.h"
#include "engine/text/label.h"
#include "engine/text/plain_text.h"
#include "src/app/policy_scroll.h"
#include "src/app/tools.h"
#include "src/input/touch_handler_extended.h"
#include "src/localisation/multilanguage_manager.h"
#include "src/localisation/multilanguage_sounds.h"
#include "src/localisation/multilanguage_strings.h"

namespace {

// Two kinds of "nothing" differ here: no value defers to the project settings, while an empty
// string is a real override that means no host, even if the project names one.
std::optional<std::string>& hostOverride() {
    static std::optional<std::string> host;
    return host;
}

// The project the app runs (the app's world holds it); none in a world a test assembles.
const engine::ProjectSettings* runningProject() {
    engine::World* world = engine::World::currentOrNull();
    return world ? world->findService<engine::ProjectSettings>() : nullptr;
}
} // namespace

void MainModel::registerType() {
    engine::registerType<MainModel>("MainModel")
        .field("privatePolicy", &MainModel::privatePolicy)
        .field("privatePolicyModal", &MainModel::privatePolicyModal)
        .field("noNetworkModal", &MainModel::noNetworkModal)
        .method("openPrivatePolicy", &MainModel::openPrivatePolicy)
        .method("closePanels", &MainModel::closePanels);
}

std::string MainModel::policyHost() {
    if (hostOverride()) return *hostOverride();
    const engine::ProjectSettings* project = runningProject();
    return project ? project->policyHost : std::string();
}

void MainModel::setPolicyHost(std::optional<std::string> host) { hostOverride() = std::move(host); }

void MainModel::awake() {
    if (instance) return;
    // Claimed before Init() so that code reached from the services' start-up already finds the
    // instance.
    instance = this;
    Init();
}

void MainModel::Init() {
    // Without a running project the probe keeps its present settings, such as those a test has
    // made.
    if (const engine::ProjectSettings* project = runningProject())
        Helpers::Tools::setProbe(project->probeUrl, project->probeMarker);
    Model::MultilanguageManager::Init();
    Model::MultilanguageSounds::Init();
    Model::MultilanguageStrings::Init();
    TouchHandlerExtended::Init();
}

void MainModel::closePanels() {
    if (privatePolicyModal) privatePolicyModal->setActive(false);
    if (noNetworkModal) noNetworkModal->setActive(false);
}

void MainModel::openPrivatePolicy() { startRoutine("getPrivatePolicy", getPrivatePolicy()); }

std::string MainModel::policyUrl() {
    std::string url = policyHost();
    if (url.empty()) return url;
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url + POLICY_PATH;
}

std::string MainModel::probeUrl() {
    const std::string& page = Helpers::Tools::probeUrl();
    return page.empty() ? policyUrl() : page;
}

engine::Routine MainModel::getPrivatePolicy() {
    // Kept in the routine's own frame, so a host changed during the waits below does not affect
    // this request.
    const std::string url = policyUrl();
    if (url.empty()) {
        showShipped("no policy host");
        co_return;
    }
    // The probe runs in the background like the request: frames and sound go on meanwhile.
    std::shared_ptr<engine::HttpRequest> probe = Helpers::Tools::probeInBackground(probeUrl());
    // probeAnswer() reads a finished request, so it has to come after this wait; the local shared
    // pointer keeps the request alive meanwhile.
    co_await engine::waitFor(probe);
    if (!Helpers::Tools::probeAnswer(*probe)) {
        showShipped("offline");
        co_return;
    }
    std::shared_ptr<engine::HttpRequest> request = engine::HttpRequest::get(url);
    co_await engine::waitFor(request);
    // The reader sees only the word "Error"; the detailed message goes to the trace.
    if (!request->error().empty()) {
        showPolicy("Error", request->error(), "fetched", {});
    } else {
        // The version is searched in the converted text, so it is matched against the same lines
        // the reader sees.
        std::string text = engine::plainText(request->body());
        const std::string version = versionOf(text);
        showPolicy(text, {}, "fetched", version);
    }
}

void MainModel::showShipped(std::string_view reason) {
    std::optional<std::string> shipped = engine::Resources::loadText(SHIPPED_POLICY);
    if (!shipped) {
        engine::Log::error("MainModel: the privacy policy that comes with the toy ({}.txt) is missing", SHIPPED_POLICY);
        if (noNetworkModal) noNetworkModal->setActive(true);
        engine::Trace::emit("policy.shown", {{"panel", "noNetwork"}, {"error", reason}});
        return;
    }
    // The version is taken before the heading is put in front. A text with the line "Version 2"
    // gets the heading "The copy that came with the toy · Version 2" when the fallback words are
    // used.
    const std::string text = engine::plainText(*shipped);
    const std::string version = versionOf(text);
    std::string heading = shippedHeading();
    if (!version.empty()) heading += " \u00B7 " + version;
    showPolicy(heading + "\n\n" + text, reason, "shipped", version);
}

std::string MainModel::shippedHeading() {
    // With no language manager the English words below serve as well, so the shipped copy can
    // still be shown.
    if (auto* languages = Model::MultilanguageManager::instance.get()) {
        try {
            return languages->getText(SHIPPED_HEADING_KEY);
        } catch (const std::out_of_range&) {
            // a catalogue without the key: the English words below
        }
    }
    return "The copy that came with the toy";
}

std::string MainModel::versionOf(std::string_view text) {
    std::size_t start = 0;
    // For "Policy\nVersion 2  \nText" the first line ends at 6, the next starts at 7 and is
    // trimmed to "Version 2", which is returned. A last line without a newline sets start past the
    // size and ends the loop.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
        // Searching backwards from position 0 tests the prefix only. Trimming came first, so a
        // line holding just "Version " has lost its space and does not match.
        if (line.rfind("Version ", 0) == 0) return std::string(line);
        start = end + 1;
    }
    return {};
}

void MainModel::showPolicy(const std::string& text, std::string_view error, std::string_view source,
                           std::string_view version) {
    if (engine::Label* label = privatePolicy.get()) {
        // Characters in the policy that look like markup are shown literally.
        label->richText = false;
        // A PolicyScroll on the label's object must receive the whole text, since it decides which
        // wrapped lines the label shows.
        if (auto* scroll = label->gameObject().getComponent<PolicyScroll>())
            scroll->setText(text);
        else
            label->text = text;
    } else {
        engine::Log::error("{}: MainModel: privatePolicy is not set", gameObject().name());
    }
    // Reached even when the label is missing, so the panel still opens and the trace is still
    // emitted.
    if (privatePolicyModal) privatePolicyModal->setActive(true);
    // "chars" is the length in bytes, including any heading, so a character that takes two bytes
    // in UTF-8 counts twice.
    engine::Trace::emit("policy.shown", {{"panel", "policy"},
                                         {"error", error},
                                         {"chars", static_cast<long long>(text.size())},
                                         {"source", source},
                                         {"version", version}});
}

