#pragma once
// Full-screen curtains drawn over everything on the GUI pass: a texture stretched over the
// whole screen whose opacity (alpha) rises while fading out (the curtain closing) and falls
// while fading in (opening). A curtain draws only while its object is active and hides its
// object when idle.
//
//  - FadeTransition: the curtain of a scene change. Not local, it travels with the app into
//    the next scene once fully closed, opens there and destroys itself (ChangeScene makes a
//    copy of a template for this). Local, it stays in its scene, stays closed after its
//    fade-out callback until forceFadeIn(), and can be used again.
//  - FadeLocalTransition: closes and opens again by itself within one scene, reporting each
//    half through callbacks.
//
// Trace: "fade.begin" (object, local) when a fade starts, "fade.end" (object, local) when the
// curtain is fully open again. Scene dump: "state" of the curtain's object holds, under the
// type's name, "alpha" (0 open to 1 closed, as last drawn), "fadeDir" (1 closing, -1
// opening) and "fading" (a fade is under way).

#include <memory>
#include <vector>

#include "engine/core/callback.h"
#include "engine/core/component.h"
#include "engine/render/texture.h"

using FadeOutCallback = engine::Callback<>;

namespace scenes {
/// Advances a curtain's alpha by one GUI pass and draws it over the whole screen at `depth`
/// with the current GUI colour's red, green and blue. Without a texture a plain black one
/// is used (told once).
void drawCurtain(const std::shared_ptr<engine::Texture>& texture, float& alpha, float fadeSpeed, int fadeDir,
                 int depth);
/// Traces "fade.begin" (a curtain starts closing) or "fade.end" (it is fully open again).
enum class FadeEdge { Begin, End };
void traceFade(FadeEdge edge, const engine::Component& curtain, bool local);
/// A curtain's state for the scene dump: "alpha" (four decimals), "fadeDir", "fading".
void dumpCurtain(std::vector<engine::TraceField>& out, float alpha, int fadeDir, bool fading);
} // namespace scenes

class FadeTransition : public engine::Behaviour {
public:
    /// Registered as "FadeTransition": fields "fadeOutTexture", "fadeSpeed", "isLocal";
    /// methods "BeginFade", "forceFadeIn".
    static void registerType();

    std::shared_ptr<engine::Texture> fadeOutTexture;
    /// Change of alpha per second, on each GUI pass.
    float fadeSpeed = 0.8f;
    bool isLocal = false;

    /// Starts closing; false, doing nothing, while a fade is under way.
    bool BeginFade();
    /// Local mode: turns the curtain towards opening. Does nothing otherwise.
    void forceFadeIn();
    /// The change this curtain covers was refused (called from its fade-out callback): it
    /// stays in this scene, opens over it and, once open, hides and is ready for the next
    /// BeginFade, in either mode.
    void openAgain();
    void onFadeOut(FadeOutCallback cb) { fadeOutCallback_ = std::move(cb); }
    void onFadeComplete(FadeOutCallback cb) { fadeCompleteCallback_ = std::move(cb); }

    float alpha() const { return alpha_; }
    int fadeDir() const { return fadeDir_; }
    bool isActive() const { return isActive_; }
    bool isComplete() const { return isComplete_; }
    static constexpr int kDrawDepth = -1000;

    void dumpState(std::vector<engine::TraceField>& out) const override;

protected:
    void start() override;
    void update() override;
    void onGUI() override;
    void onSceneLoaded() override;

private:
    void beginFadeEvent() { BeginFade(); }

    float alpha_ = 0.0f;
    int drawDepth_ = kDrawDepth;
    int fadeDir_ = 1;
    bool isActive_ = false;
    bool isComplete_ = false;
    bool reopening_ = false;
    FadeOutCallback fadeOutCallback_;
    FadeOutCallback fadeCompleteCallback_;
};

class FadeLocalTransition : public engine::Behaviour {
public:
    /// Registered as "FadeLocalTransition": fields "fadeOutTexture", "fadeSpeed"; methods
    /// "BeginFade", "forceFadeIn".
    static void registerType();

    std::shared_ptr<engine::Texture> fadeOutTexture;
    float fadeSpeed = 0.8f;

    bool BeginFade();
    /// Turns the curtain towards opening.
    void forceFadeIn() { fadeDir_ = -1; }
    void onFadeOut(FadeOutCallback cb) { fadeOutCallback_ = std::move(cb); }
    void onFadeComplete(FadeOutCallback cb) { fadeCompleteCallback_ = std::move(cb); }
    /// True while no fade is under way (from before the first frame on).
    bool isComplete() const { return isFadeComplete_; }

    float alpha() const { return alpha_; }
    bool isActive() const { return isActive_; }

    void dumpState(std::vector<engine::TraceField>& out) const override;

protected:
    void start() override;
    void update() override;
    void onGUI() override;

private:
    void beginFadeEvent() { BeginFade(); }

    float alpha_ = 0.0f;
    int drawDepth_ = FadeTransition::kDrawDepth;
    int fadeDir_ = 1;
    bool isActive_ = false;
    bool isFullFade_ = false;
    bool isFadeComplete_ = false;
    bool holdClosed_ = false; // the frame of the fade-out callback stays fully closed
    FadeOutCallback fadeOutCallback_;
    FadeOutCallback fadeCompleteCallback_;
};
