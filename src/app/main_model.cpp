#include "src/app/main_model.h"

#include <utf8proc.h>

#include "engine/app/application.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/core/type_registry.h"
#include "engine/net/http_request.h"
#include "engine/text/label.h"
#include "src/app/policy_scroll.h"
#include "src/app/tools.h"
#include "src/input/touch_handler_extended.h"
#include "src/localisation/multilanguage_manager.h"
#include "src/localisation/multilanguage_sounds.h"
#include "src/localisation/multilanguage_strings.h"

namespace {

std::optional<std::string>& hostOverride() {
    static std::optional<std::string> host;
    return host;
}

void appendCodepoint(std::string& out, utf8proc_int32_t c) {
    utf8proc_uint8_t buffer[4];
    const auto n = utf8proc_encode_char(c, buffer);
    out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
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
    if (engine::Application* app = engine::Application::current()) return app->project().policyHost;
    return {};
}

void MainModel::setPolicyHost(std::optional<std::string> host) { hostOverride() = std::move(host); }

void MainModel::awake() {
    if (instance) return;
    instance = this;
    Init();
}

void MainModel::Init() {
    if (engine::Application* app = engine::Application::current()) {
        const auto& project = app->project();
        if (!project.probeUrl.empty())
            Helpers::Tools::setProbe(project.probeUrl,
                                     project.probeMarker.empty() ? Helpers::Tools::probeMarker() : project.probeMarker);
        else if (!project.probeMarker.empty())
            Helpers::Tools::setProbe(Helpers::Tools::probeUrl(), project.probeMarker);
    }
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

engine::Routine MainModel::getPrivatePolicy() {
    const std::string host = policyHost();
    if (host.empty()) {
        engine::Log::info("MainModel: no policy host is set (network.policyHost, --policy-host)");
        if (noNetworkModal) noNetworkModal->setActive(true);
        engine::Trace::emit("policy.shown", {{"panel", "noNetwork"}, {"error", "no policy host"}});
        co_return;
    }
    // The probe runs in the background like the request: frames and sound go on meanwhile.
    std::shared_ptr<engine::HttpRequest> probe = Helpers::Tools::probeInBackground(Helpers::Tools::probeUrl());
    co_await engine::waitFor(probe);
    if (!Helpers::Tools::probeAnswer(*probe)) {
        if (noNetworkModal) noNetworkModal->setActive(true);
        engine::Trace::emit("policy.shown", {{"panel", "noNetwork"}, {"error", "offline"}});
        co_return;
    }
    std::string url = host;
    while (!url.empty() && url.back() == '/') url.pop_back();
    url += POLICY_PATH;
    std::shared_ptr<engine::HttpRequest> request = engine::HttpRequest::get(url);
    co_await engine::waitFor(request);
    if (!request->error().empty())
        showPolicy("Error", request->error());
    else
        showPolicy(plainText(request->body()), {});
}

void MainModel::showPolicy(const std::string& text, std::string_view error) {
    if (engine::Label* label = privatePolicy.get()) {
        label->richText = false;
        if (auto* scroll = label->gameObject().getComponent<PolicyScroll>())
            scroll->setText(text);
        else
            label->text = text;
    } else {
        engine::Log::error("{}: MainModel: privatePolicy is not set", gameObject().name());
    }
    if (privatePolicyModal) privatePolicyModal->setActive(true);
    engine::Trace::emit("policy.shown", {{"panel", "policy"},
                                         {"error", error},
                                         {"chars", static_cast<long long>(text.size())}});
}

std::string MainModel::plainText(std::string_view body) {
    std::string out;
    out.reserve(body.size());
    const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(body.data());
    utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(body.size());
    while (left > 0) {
        utf8proc_int32_t c = 0;
        utf8proc_ssize_t n = utf8proc_iterate(p, left, &c);
        if (n < 0) {
            appendCodepoint(out, 0xFFFD);
            n = 1; // step over the one bad byte and try again from the next
        } else if (c == '\n') {
            out.push_back('\n');
        } else if (c == '\r') {
            // "\r\n" and a lone "\r" are both one line break.
            if (!(left > 1 && p[1] == '\n')) out.push_back('\n');
        } else if (c == '\t') {
            out.append("    ");
        } else {
            const auto category = utf8proc_category(c);
            const bool control = category == UTF8PROC_CATEGORY_CC;
            // Format characters such as the bidirectional overrides could reorder what is shown.
            const bool format = category == UTF8PROC_CATEGORY_CF && c != 0x200D;
            if (!control && !format) appendCodepoint(out, c);
        }
        p += n;
        left -= n;
    }
    return out;
}
