#include "src/scenes/fade_transition.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/core/trace.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/gui.h"

namespace scenes {

void drawCurtain(const std::shared_ptr<engine::Texture>& texture, float& alpha, float fadeSpeed, int fadeDir,
                 int depth) {
    // The clamp makes alpha land on exactly 0 or 1, which the equality tests in both update()
    // methods rely on. At speed 0.8 and a frame of 0.02 s a call adds 0.016, so closing from 0.01
    // takes about 1.24 s. A second call in one frame would advance the fade twice.
    alpha = std::clamp(alpha + fadeSpeed * static_cast<float>(fadeDir) * engine::Time::deltaTime(), 0.0f, 1.0f);
    std::shared_ptr<engine::Texture> picture = texture;
    if (!picture) {
        // One black pixel, made on first need and shared by all curtains that lack a texture, then
        // stretched over the screen.
        static std::shared_ptr<engine::Texture> black = engine::Texture::solid(1, 1, 0, 0, 0, 255, "black");
        if (engine::World::firstTimeHere("curtain: no texture"))
            engine::Log::error("curtain: no fadeOutTexture; drawing plain black");
        picture = black;
    }
    const engine::Color previous = engine::Gui::color();
    const int previousDepth = engine::Gui::depth();
    engine::Gui::setColor({previous.r, previous.g, previous.b, alpha});
    engine::Gui::setDepth(depth);
    engine::Gui::drawTexture(
        {0.0f, 0.0f, static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())},
        picture);
    // The GUI state belongs to every onGUI; leave it as found.
    engine::Gui::setColor(previous);
    engine::Gui::setDepth(previousDepth);
}

void dumpCurtain(std::vector<engine::TraceField>& out, float alpha, int fadeDir, bool fading) {
    // Rounded to four decimals, so 0.123456 is dumped as 0.1235.
    out.insert(out.end(), {{"alpha", std::round(static_cast<double>(alpha) * 10000.0) / 10000.0},
                           {"fadeDir", fadeDir},
                           {"fading", fading}});
}

void traceFade(FadeEdge edge, const engine::Component& curtain, bool local) {
    if (engine::Trace::enabled())
        engine::Trace::emit(edge == FadeEdge::Begin ? "fade.begin" : "fade.end", {{"object", std::string_view(curtain.name())}, {"local", local}});
}

} // namespace scenes

// FadeTransition ---------------------------------------------------------------------------

void FadeTransition::registerType() {
    engine::registerType<FadeTransition>("FadeTransition")
        .field("fadeOutTexture", &FadeTransition::fadeOutTexture)
        .field("fadeSpeed", &FadeTransition::fadeSpeed)
        .field("isLocal", &FadeTransition::isLocal)
        .method("BeginFade", &FadeTransition::beginFadeEvent)
        .method("forceFadeIn", &FadeTransition::forceFadeIn);
}

void FadeTransition::start() {
    // Hidden until a fade begins. A fade begun before this first frame (on a curtain whose
    // object was inactive until BeginFade) keeps its object shown.
    if (!isActive_) gameObject().setActive(false);
}

bool FadeTransition::BeginFade() {
    if (isActive_) return false;
    gameObject().setActive(true);
    alpha_ = 0.01f; // just above 0, so the end-of-fade test does not fire at once
    isActive_ = true;
    if (isLocal) {
        fadeDir_ = 1;
        isComplete_ = false;
    }
    scenes::traceFade(scenes::FadeEdge::Begin, *this, isLocal);
    return true;
}

void FadeTransition::forceFadeIn() {
    if (isLocal) fadeDir_ = -1;
}

void FadeTransition::dumpState(std::vector<engine::TraceField>& out) const {
    scenes::dumpCurtain(out, alpha_, fadeDir_, isActive_);
}

void FadeTransition::onGUI() { scenes::drawCurtain(fadeOutTexture, alpha_, fadeSpeed, fadeDir_, drawDepth_); }

void FadeTransition::openAgain() {
    reopening_ = true;
    fadeDir_ = -1;
}

void FadeTransition::update() {
    if (alpha_ == 1.0f) {
        if (isComplete_) return;
        isComplete_ = true;
        if (fadeOutCallback_) fadeOutCallback_();
        // After the callback: the change it asks for happens at the end of the frame, and one
        // it found refused (openAgain) keeps the curtain in this scene.
        if (!isLocal && !reopening_) gameObject().world().dontDestroyOnLoad(&gameObject());
    }
    if (alpha_ == 0.0f && isActive_ && reopening_) {
        scenes::traceFade(scenes::FadeEdge::End, *this, isLocal);
        reopening_ = false;
        isActive_ = false;
        isComplete_ = false;
        fadeDir_ = 1;
        gameObject().setActive(false);
        return;
    }
    if (alpha_ == 0.0f && isActive_) {
        scenes::traceFade(scenes::FadeEdge::End, *this, isLocal);
        if (!isLocal) {
            gameObject().world().destroy(&gameObject());
            return;
        }
        isActive_ = false;
        gameObject().setActive(false);
        if (fadeCompleteCallback_) fadeCompleteCallback_();
    }
}

void FadeTransition::onSceneLoaded() {
    // Only the curtain that is covering the change opens; an idle one in the new scene keeps
    // its direction for its own fade.
    if (!isLocal && isActive_) fadeDir_ = -1;
}

// FadeLocalTransition ----------------------------------------------------------------------

void FadeLocalTransition::registerType() {
    engine::registerType<FadeLocalTransition>("FadeLocalTransition")
        .field("fadeOutTexture", &FadeLocalTransition::fadeOutTexture)
        .field("fadeSpeed", &FadeLocalTransition::fadeSpeed)
        .method("BeginFade", &FadeLocalTransition::beginFadeEvent)
        .method("forceFadeIn", &FadeLocalTransition::forceFadeIn);
}

void FadeLocalTransition::start() {
    if (isActive_) return; // a fade begun before the first frame goes on
    gameObject().setActive(false);
    isFadeComplete_ = true;
    isActive_ = false;
}

bool FadeLocalTransition::BeginFade() {
    if (isActive_) return false;
    gameObject().setActive(true);
    alpha_ = 0.1f;
    isActive_ = true;
    fadeDir_ = 1;
    isFullFade_ = false;
    isFadeComplete_ = false;
    scenes::traceFade(scenes::FadeEdge::Begin, *this, true);
    return true;
}

void FadeLocalTransition::dumpState(std::vector<engine::TraceField>& out) const {
    scenes::dumpCurtain(out, alpha_, fadeDir_, isActive_);
}

void FadeLocalTransition::onGUI() { scenes::drawCurtain(fadeOutTexture, alpha_, fadeSpeed, fadeDir_, drawDepth_); }

void FadeLocalTransition::update() {
    if (holdClosed_) {
        // The frame in which the callback changed what lies under the curtain has been drawn
        // fully closed; open from now on.
        holdClosed_ = false;
        fadeDir_ = -1;
        return;
    }
    if (alpha_ == 1.0f) {
        if (isFullFade_) return;
        isFullFade_ = true;
        if (fadeOutCallback_) fadeOutCallback_();
        // Opening in this very frame would show what the callback just put under the curtain
        // through it: this frame is drawn fully closed.
        fadeDir_ = 0;
        holdClosed_ = true;
        return;
    }
    if (alpha_ == 0.0f && isActive_) {
        scenes::traceFade(scenes::FadeEdge::End, *this, true);
        isActive_ = false;
        gameObject().setActive(false);
        isFadeComplete_ = true;
        if (fadeCompleteCallback_) fadeCompleteCallback_();
    }
}
