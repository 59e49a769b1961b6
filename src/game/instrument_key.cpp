#include "src/game/instrument_key.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/particles/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "src/input/touch_handler.h"
#include "src/input/touch_hit.h"

void InstrumentKey::registerType() {
    engine::registerType<InstrumentKey>("InstrumentKey")
        .field("touchAudio", &InstrumentKey::touchAudio)
        .field("scaleImagePush", &InstrumentKey::scaleImagePush)
        .field("touchHandler", &InstrumentKey::touchHandler)
        .field("particles", &InstrumentKey::particles)
        .field("colorOnTouch", &InstrumentKey::colorOnTouch)
        .field("onPressBegan", &InstrumentKey::onPressBegan);
}

engine::AudioSource* InstrumentKey::getAudioSource() const { return audioSource_.get(); }

void InstrumentKey::awake() {
    engine::GameObject& self = gameObject();
    engine::Transform& key = transform();

    // Silent until pressed. (On an active object the source's own creation step runs inside
    // addComponent, before it has a clip, so it cannot start anything.)
    auto* source = self.addComponent<engine::AudioSource>();
    source->playOnAwake = false;
    // Every note sounds from where its key stands on the screen.
    source->panFromScreen = true;
    source->clip = touchAudio;
    audioSource_ = source;

    originalImageSprite_ = self.getComponent<engine::SpriteRenderer>();
    if (!originalImageSprite_) engine::Log::error("{}: InstrumentKey needs a SpriteRenderer on its object", name());

    engine::GameObject* push = self.world().createObject(self.name() + "_small");
    pushImage_ = push;
    auto* pushSprite = push->addComponent<engine::SpriteRenderer>();
    pushImageSprite_ = pushSprite;
    if (originalImageSprite_) pushSprite->setSprite(originalImageSprite_->sprite());

    // Placed while it has no parent, then re-parented keeping its world pose: its world
    // scale is the key's local scale times scaleImagePush.
    engine::Transform& pushTransform = push->transform();
    pushTransform.setPosition(key.position());
    pushTransform.setRotation(key.rotation());
    pushTransform.setLocalScale(key.localScale() * scaleImagePush);
    pushTransform.setParent(key.parent(), true);

    pushSprite->setEnabled(false);
    pushSprite->setColor(colorOnTouch);
    if (originalImageSprite_) {
        pushSprite->sortingLayerName = originalImageSprite_->sortingLayerName;
        pushSprite->sortingOrder = originalImageSprite_->sortingOrder;
    }

    // Moved events are handled as new touches: a finger sliding across the instrument
    // plays key after key.
    // Only the events on the key and those of the fingers it holds reach it: the others
    // would change nothing here.
    if (TouchHandler* dispatcher = touchHandler.get()) {
        followed_ = dispatcher;
        dispatcher->subscribeOn(dispatcher->touchBegan, self, {this, &InstrumentKey::touchBegan});
        dispatcher->subscribeOn(dispatcher->touchEnded, self, {this, &InstrumentKey::touchEnded});
        dispatcher->subscribeOn(dispatcher->touchMoved, self, {this, &InstrumentKey::touchBegan});
    } else {
        engine::Log::error("{}: InstrumentKey has no touchHandler; it will never sound", name());
    }
}

void InstrumentKey::onDestroy() {
    if (engine::GameObject* push = pushImage_.get()) push->world().destroy(push);
}

bool InstrumentKey::holds(int finger) const {
    for (int i = 0; i < fingerCount_; ++i)
        if (fingers_[static_cast<std::size_t>(i)] == finger) return true;
    return false;
}

void InstrumentKey::hold(int finger) {
    if (fingerCount_ < kMaxFingers) {
        fingers_[static_cast<std::size_t>(fingerCount_++)] = finger;
        if (TouchHandler* dispatcher = followed_.get()) dispatcher->holdFinger(finger, *this);
        return;
    }
    // Only fingers whose end never came (cancelled ones) can fill the key up this far.
    if (engine::Trace::enabled())
        engine::Trace::emit("touch.dropped", {{"count", 1}, {"limit", kMaxFingers}, {"object", std::string_view(name())}});
}

bool InstrumentKey::letGo(int finger) {
    for (int i = 0; i < fingerCount_; ++i) {
        if (fingers_[static_cast<std::size_t>(i)] != finger) continue;
        for (int j = i + 1; j < fingerCount_; ++j)
            fingers_[static_cast<std::size_t>(j - 1)] = fingers_[static_cast<std::size_t>(j)];
        --fingerCount_;
        if (TouchHandler* dispatcher = followed_.get()) dispatcher->letGoFinger(finger, *this);
        return true;
    }
    return false;
}

// With one finger this is the plain rule: on the key presses it (once), anywhere else
// releases it. With several, only the finger's own arrival and departure count.
void InstrumentKey::touchBegan(int touchId, glm::vec2 touchPosition) {
    touchOn_ = touch::pointQuery(touchPosition);
    if (touch::isOn(touchOn_, gameObject())) {
        if (holds(touchId)) return; // moving within the key
        hold(touchId);
        if (engine::Trace::enabled())
            engine::Trace::emit("key.press", {{"object", std::string_view(name())}, {"finger", touchId}});
        press(); // every finger that arrives plucks the key, even one already held
        return;
    }
    letGo(touchId);
    if (fingerCount_ == 0) {
        isTouch_ = false;
        showNormal();
    }
}

void InstrumentKey::touchEnded(int touchId, glm::vec2) {
    letGo(touchId);
    if (fingerCount_ > 0) return;
    showNormal();
    isTouch_ = false;
}

void InstrumentKey::dumpState(std::vector<engine::TraceField>& out) const { out.push_back({"fingersOn", fingerCount_}); }

void InstrumentKey::press() {
    if (engine::AudioSource* source = audioSource_.get()) source->restart();
    if (auto* original = originalImageSprite_.get()) original->setEnabled(false);
    if (auto* push = pushImageSprite_.get()) push->setEnabled(true);
    isTouch_ = true;
    onPressBegan.invoke();
    if (engine::ParticleSystem* burst = particles.get()) {
        burst->transform().setPosition(transform().position());
        burst->play();
    }
}

void InstrumentKey::showNormal() {
    if (auto* original = originalImageSprite_.get()) original->setEnabled(true);
    if (auto* push = pushImageSprite_.get()) push->setEnabled(false);
}
