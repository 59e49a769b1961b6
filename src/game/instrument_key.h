#pragma once
// A sounding key of an on-screen instrument (a string, a bar, a pad). It follows a touch
// dispatcher by itself: a finger that comes down on the key, or slides onto it, restarts
// the key's note, swaps its picture for a slightly smaller tinted copy (the pushed image),
// plays a particle burst at the key and fires onPressBegan. The key knows which fingers are
// on it: each finger that arrives sounds it once, the pushed picture shows while any finger
// is on it, and the normal picture comes back when the last one slides off or lifts; the
// note rings on. Another finger moving or lifting elsewhere changes nothing here, so a
// resting palm never silences the instrument and a held key never buzzes.
//
// The key's object needs a SpriteRenderer and a 2D collider; a touch is on the key when
// the point query's hit bears the key object's name (keys must have distinct names). The
// dispatcher hands the key only the events on it and those of the fingers it holds
// (TouchDispatcher::subscribeOn): every other event would change nothing here.
//
// Set-up (awake) creates everything the key needs: its AudioSource (which places each note
// between the speakers where the key stands on the screen), and the pushed image
// (a sibling object "<name>_small" with a SpriteRenderer). The press path then only
// toggles two renderers and restarts sounds: it allocates nothing.

#include <array>
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/physics/raycast_hit2d.h"
#include "engine/ui/contact_road.h"

namespace engine {
class AudioSource;
class ParticleSystem;
class SpriteRenderer;
} // namespace engine
class TouchHandler;

class InstrumentKey : public engine::Behaviour {
public:
    /// Registered as "InstrumentKey" with the editor-set fields below.
    static void registerType();

    /// The key's note.
    std::shared_ptr<engine::AudioClip> touchAudio;
    /// Scale of the pushed image relative to the key's local scale.
    float scaleImagePush = 0.975f;
    /// The dispatcher whose began, moved and ended events the key follows (required).
    engine::Handle<TouchHandler> touchHandler;
    /// Burst played at the key on every press (optional).
    engine::Handle<engine::ParticleSystem> particles;
    /// Tint of the pushed image.
    engine::Color colorOnTouch = engine::Color::white();
    /// Fired on every press.
    engine::Event onPressBegan;

    /// Began and moved events: a finger that arrives on the key presses it (the note
    /// restarts); a finger that leaves it is let go, and the key is released when no
    /// finger is left on it. `touchPosition` in world units.
    void touchBegan(int touchId, glm::vec2 touchPosition);
    /// Ended events: the finger lets go; the key is released when it was the last one.
    void touchEnded(int touchId, glm::vec2 touchPosition);

    /// The source the key made on creation (nullptr before); owned by the key's object.
    engine::AudioSource* getAudioSource() const;
    /// Whether the key counts as pressed.
    bool isTouch() const { return isTouch_; }
    /// How many fingers are on the key.
    int fingersOn() const { return fingerCount_; }
    /// Fingers tracked at once: every finger the contact road takes, and the mouse (a finger
    /// beyond that is refused by the road). Should cancelled fingers, whose end never comes,
    /// fill a key up, a further finger still plays it but is not tracked (touch.dropped).
    static constexpr int kMaxFingers = engine::ContactRoad::maxFingers + 1;
    /// The pushed image (nullptr before set-up or once destroyed).
    engine::GameObject* pushImage() const { return pushImage_.get(); }

    void awake() override;
    /// The scene dump shows how many fingers are on the key (state InstrumentKey.fingersOn):
    /// 0 once every finger has lifted or slid off.
    void dumpState(std::vector<engine::TraceField>& out) const override;
    /// The pushed image belongs to the key and goes with it.
    void onDestroy() override;

private:
    void press();
    void showNormal();
    bool holds(int finger) const;
    void hold(int finger);
    /// Lets the finger go; true when it was on the key.
    bool letGo(int finger);

    engine::RaycastHit2D touchOn_;
    engine::Handle<TouchHandler> followed_; // the dispatcher subscribed to at set-up
    engine::Handle<engine::AudioSource> audioSource_;
    engine::Handle<engine::GameObject> pushImage_;
    engine::Handle<engine::SpriteRenderer> originalImageSprite_;
    engine::Handle<engine::SpriteRenderer> pushImageSprite_;
    bool isTouch_ = false;
    // The fingers on the key, in arrival order; a fixed array, so tracking allocates nothing.
    std::array<int, kMaxFingers> fingers_{};
    int fingerCount_ = 0;
};
