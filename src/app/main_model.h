#pragma once
// The app model: the component that starts the toy's process-wide services and hosts the
// privacy-policy viewer. Every scene that can be opened on its own holds one.
//
// On creation the first app model becomes `instance` and starts, in this order: the
// language manager (with its default language list), the sound table, the string table
// and the process-wide touch dispatcher. Each starts only if it does not exist yet, so a
// further app model, in the same scene or a later one, changes nothing; a further app model
// in the same scene does not even run the start-up.
//
// openPrivatePolicy() (bound to a grown-ups' button) probes the connection and fetches
// <policy host>/assets/privacy-policy.txt, both in the background while frames go on, and
// shows the body as plain text in `privatePolicy` inside `privatePolicyModal`; an error
// answer shows "Error". The probe asks the policy address itself unless a probe page is set,
// so nothing but the configured host and probe page is ever contacted. With no policy host
// set, or offline, it shows the copy of the policy that ships with the toy (no request is
// made without a host), under a line naming it and its version; `noNetworkModal` shows only
// when that copy is missing.
//
// Trace: "policy.shown" {panel: "policy" | "noNetwork", error, chars, source: "shipped" |
// "fetched", version}.

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class GameObject;
class Label;
} // namespace engine

class MainModel : public engine::Behaviour {
public:
    /// Registered as "MainModel": fields privatePolicy, privatePolicyModal, noNetworkModal;
    /// methods openPrivatePolicy, closePanels.
    static void registerType();

    static inline engine::Handle<MainModel> instance;

    /// Shows the fetched policy text.
    engine::Handle<engine::Label> privatePolicy;
    /// Holds privatePolicy; activated once the text is set.
    engine::Handle<engine::GameObject> privatePolicyModal;
    /// Shown when the device is offline.
    engine::Handle<engine::GameObject> noNetworkModal;

    static constexpr const char* POLICY_PATH = "/assets/privacy-policy.txt";
    /// The policy that ships with the toy (a text resource), shown without a host or network.
    static constexpr const char* SHIPPED_POLICY = "privacy-policy";
    /// The catalogue text that names the shipped copy above it.
    static constexpr const char* SHIPPED_HEADING_KEY = "policy_shipped";
    /// The publisher's web server ("http://host:port"); by default the running application's
    /// project settings (network.policyHost, or --policy-host). Empty: no policy to fetch.
    static std::string policyHost();
    /// Replaces the host for tests and embedders; nullopt-like empty optional restores the
    /// default.
    static void setPolicyHost(std::optional<std::string> host);
    /// <policy host>/assets/privacy-policy.txt; empty without a host.
    static std::string policyUrl();
    /// The page the connectivity probe asks: the probe page when one is set, else the policy
    /// address itself, so no other address is contacted.
    static std::string probeUrl();
    /// The first line of the text that starts with "Version " (trailing spaces dropped), as
    /// the policy states its version and date; empty when there is none.
    static std::string versionOf(std::string_view text);

    /// Starts the routine getPrivatePolicy and returns at once.
    void openPrivatePolicy();
    /// Hides both panels (for the panels' close buttons).
    void closePanels();

    void awake() override;

private:
    static void Init();
    engine::Routine getPrivatePolicy();
    void showShipped(std::string_view reason);
    static std::string shippedHeading();
    void showPolicy(const std::string& text, std::string_view error, std::string_view source, std::string_view version);
};
