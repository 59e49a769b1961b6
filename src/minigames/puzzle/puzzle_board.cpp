/*
 * Deals rounds of a shape-matching puzzle and judges where each dragged shape is let go. newRound
 * picks the shapes, lays out both rows and resets the per-shape state; update watches for the end
 * of a drag and passes it to released, which snaps the shape or sends it home. The last snap
 * starts a routine that celebrates and calls newRound again. Touches that hit no collider go to
 * touchBegan, which answers taps on placed shapes and on the bare board. Shapes, outlines and the
 * state lists share one index.
 */
#include "src/minigames/puzzle/puzzle_board.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/trace.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tweens.h"
#include "src/input/drag_game_object.h"
#include "src/input/touch_handler.h"

namespace {

// Switches only the collider: the shape stays visible, and touchBegan can still read its area.
void setTouchable(engine::GameObject& shape, bool touchable) {
    if (auto* collider = shape.getComponent<engine::Collider2D>()) collider->setEnabled(touchable);
}

// A fair shuffle, from the back, on the engine's random numbers (seeded runs repeat).
void shuffle(std::vector<int>& v) {
    // range must leave out its upper end: with three values the first pass picks from 0, 1 and 2,
    // and an included 3 would lie past the end. An element may be swapped with itself.
    for (int i = static_cast<int>(v.size()) - 1; i > 0; --i)
        std::swap(v[static_cast<std::size_t>(i)], v[static_cast<std::size_t>(engine::Random::range(0, i + 1))]);
}

} // namespace

void PuzzleBoard::registerType() {
    engine::registerType<PuzzleBoard>("PuzzleBoard")
        .field("shapes", &PuzzleBoard::shapes)
        .field("outlines", &PuzzleBoard::outlines)
        .field("snapDistance", &PuzzleBoard::snapDistance)
        .field("outlineRowY", &PuzzleBoard::outlineRowY)
        .field("shapeRowY", &PuzzleBoard::shapeRowY)
        .field("spacing", &PuzzleBoard::spacing)
        .field("sparkles", &PuzzleBoard::sparkles)
        .field("celebration", &PuzzleBoard::celebration)
        .field("audioClipSnap", &PuzzleBoard::audioClipSnap)
        .field("audioClipBack", &PuzzleBoard::audioClipBack)
        .field("audioClipCelebrate", &PuzzleBoard::audioClipCelebrate)
        .field("celebrationSeconds", &PuzzleBoard::celebrationSeconds)
        .field("touchHandler", &PuzzleBoard::touchHandler)
        .field("board", &PuzzleBoard::board)
        .field("tapSparkles", &PuzzleBoard::tapSparkles)
        .field("audioClipTapShape", &PuzzleBoard::audioClipTapShape)
        .field("audioClipTapBoard", &PuzzleBoard::audioClipTapBoard)
        .method("newRound", &PuzzleBoard::newRound);
}

void PuzzleBoard::awake() {
    // Subscribed once and not at each enabling, which is why touchBegan itself checks that the
    // board is active.
    if (TouchHandler* dispatcher = touchHandler.get()) dispatcher->touchBegan.subscribe({this, &PuzzleBoard::touchBegan});
}

// Every enabling deals a fresh round, so a half-finished one is not resumed.
void PuzzleBoard::onEnable() { newRound(); }

// Gives the zero vector for an index out of range, and also for a shape that is not in the current
// round.
glm::vec3 PuzzleBoard::homeOf(int i) const {
    return i >= 0 && static_cast<std::size_t>(i) < home_.size() ? home_[static_cast<std::size_t>(i)] : glm::vec3(0.0f);
}

void PuzzleBoard::newRound() {
    // Shape i belongs to outline i, so the lists must be equally long. A refused call leaves the
    // current round as it was.
    if (shapes.size() != outlines.size() || shapes.empty()) {
        engine::Log::error("{}: PuzzleBoard needs as many outlines ({}) as shapes ({}), and at least one", name(),
                           outlines.size(), shapes.size());
        return;
    }
    // A round asked for during the celebration replaces the one that was waiting, which would
    // otherwise deal again a moment later.
    stopRoutine("nextRoundAfterCelebration");
    // Raised before the count is worked out: round 1 gives 3 + 0 shapes, round 3 gives 3 + 2, and
    // round 4 is back at 3 + 0.
    ++round_;
    const int pool = static_cast<int>(shapes.size());
    // Three, four, five, three, ... shapes (never more than the set has).
    const int count = std::min(pool, 3 + (round_ - 1) % 3);
    std::vector<int> order(static_cast<std::size_t>(pool));
    for (int i = 0; i < pool; ++i) order[static_cast<std::size_t>(i)] = i;
    shuffle(order);
    // The front of the shuffled list is a random choice without repeats: from 4, 1, 5, 0, 2, 3 a
    // round of three takes 4, 1 and 5, and its outlines stand as 1, 4, 5.
    inRound_.assign(order.begin(), order.begin() + count);
    // The outlines keep the set's order; the shapes below come in another order.
    std::vector<int> outlineOrder = inRound_;
    std::sort(outlineOrder.begin(), outlineOrder.end());
    std::vector<int> shapeOrder = inRound_;
    // The rows must differ, or each shape would start straight in line with its outline. A single
    // shape has only one order, and the loop would never end.
    if (count > 1)
        while (shapeOrder == outlineOrder) shuffle(shapeOrder);

    // Sized for the whole set and not for the round, because these lists are indexed by shape
    // number.
    home_.assign(static_cast<std::size_t>(pool), glm::vec3(0.0f));
    wobble_.assign(static_cast<std::size_t>(pool), engine::TweenHandle{});
    wasDragged_.assign(static_cast<std::size_t>(pool), false);
    isPlaced_.assign(static_cast<std::size_t>(pool), false);
    const glm::vec3 origin = transform().position();
    // Centres the row on the board: three slots lie at -1, 0 and 1 times the spacing, four at
    // -1.5, -0.5, 0.5 and 1.5.
    const auto slotX = [&](int slot) { return (static_cast<float>(slot) - 0.5f * static_cast<float>(count - 1)) * spacing; };
    // Goes through the whole set, so that shapes left from the last round are hidden as well.
    for (int i = 0; i < pool; ++i) {
        DragGameObject* drag = shapes[static_cast<std::size_t>(i)].get();
        engine::Transform* outline = outlines[static_cast<std::size_t>(i)].get();
        const bool used = std::find(inRound_.begin(), inRound_.end(), i) != inRound_.end();
        if (drag) drag->gameObject().setActive(used);
        if (outline) outline->gameObject().setActive(used);
        if (!used || !drag || !outline) continue;
        const int outlineSlot = static_cast<int>(std::find(outlineOrder.begin(), outlineOrder.end(), i) - outlineOrder.begin());
        const int shapeSlot = static_cast<int>(std::find(shapeOrder.begin(), shapeOrder.end(), i) - shapeOrder.begin());
        outline->setPosition(origin + glm::vec3(slotX(outlineSlot), outlineRowY, 0.0f));
        const glm::vec3 home = origin + glm::vec3(slotX(shapeSlot), shapeRowY, 0.0f);
        home_[static_cast<std::size_t>(i)] = home;
        engine::Transform& t = drag->transform();
        // A glide or wobble left over from the last round would overwrite the position and
        // rotation set below.
        engine::tween::killTweensOf(t);
        t.setPosition(home);
        t.setRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        // Each shape of the new round grows in.
        t.setLocalScale(glm::vec3(0.0f));
        engine::tween::scaleTo(t, glm::vec3(1.0f), 0.3f);
        // A shape placed in the last round had its collider switched off and could not be picked
        // up again without this.
        setTouchable(drag->gameObject(), true);
    }
    // The same shapes as before, now listed from left to right as they stand in the shape row.
    inRound_ = shapeOrder;
    if (engine::Trace::enabled())
        engine::Trace::emit("puzzle.round", {{"object", std::string_view(name())}, {"round", round_}, {"shapes", count}});
}

void PuzzleBoard::update() {
    for (int i : inRound_) {
        DragGameObject* drag = shapes[static_cast<std::size_t>(i)].get();
        if (!drag || isPlaced_[static_cast<std::size_t>(i)]) continue;
        const bool dragged = drag->isTouch();
        if (dragged && !wasDragged_[static_cast<std::size_t>(i)]) engine::tween::killTweensOf(drag->transform());
        // A drag that was on in the last frame and is off now has just ended, so released runs
        // once per drag. It may start the celebration, but that waits before calling newRound, so
        // inRound_ is not replaced during this loop.
        if (!dragged && wasDragged_[static_cast<std::size_t>(i)]) released(i);
        wasDragged_[static_cast<std::size_t>(i)] = dragged;
    }
}

void PuzzleBoard::released(int i) {
    DragGameObject* drag = shapes[static_cast<std::size_t>(i)].get();
    engine::Transform* outline = outlines[static_cast<std::size_t>(i)].get();
    if (!drag || !outline) return;
    engine::Transform& t = drag->transform();
    // Measured in x and y only, so depth does not count. The limit itself still snaps: with a
    // snapDistance of 5, an offset of (3, 4) is accepted.
    const glm::vec2 at(t.position()), target(outline->position());
    const bool snaps = glm::length(at - target) <= snapDistance;
    if (engine::Trace::enabled())
        engine::Trace::emit(snaps ? "puzzle.snap" : "puzzle.back", {{"object", std::string_view(drag->gameObject().name())}});
    // The shape stays unplaced and touchable, so it can be tried again.
    if (!snaps) {
        engine::tween::moveTo(t, home_[static_cast<std::size_t>(i)], kGlideSeconds);
        play(audioClipBack);
        return;
    }
    // From now on update skips this shape and touchBegan answers taps on it.
    isPlaced_[static_cast<std::size_t>(i)] = true;
    setTouchable(drag->gameObject(), false);
    // Takes x and y from the outline but keeps the shape's own z.
    engine::tween::moveTo(t, glm::vec3(target, t.position().z), kSnapSeconds);
    if (engine::ParticleSystem* s = sparkles.get()) {
        s->transform().setPosition(glm::vec3(target, s->transform().position().z));
        s->play();
    }
    play(audioClipSnap);
    if (placed() == static_cast<int>(inRound_.size())) {
        if (engine::Trace::enabled())
            engine::Trace::emit("puzzle.done", {{"object", std::string_view(name())}, {"round", round_}});
        startRoutine("nextRoundAfterCelebration", nextRoundAfterCelebration());
    }
}

engine::Routine PuzzleBoard::nextRoundAfterCelebration() {
    // Let the last snap be heard first.
    co_await engine::waitForSeconds(0.3);
    if (engine::ParticleSystem* c = celebration.get()) c->play();
    play(audioClipCelebrate);
    // celebrationSeconds counts from the last snap, so the 0.3 s already waited is taken off: 2 s
    // leaves 1.7 s. A value below 0.3 gives no wait instead of a negative one.
    co_await engine::waitForSeconds(std::max(0.0f, celebrationSeconds - 0.3f));
    newRound();
}

void PuzzleBoard::touchBegan(int, glm::vec2 position) {
    if (!isActiveAndEnabled()) return;
    // What a touch finds (a shape to drag, a button, the owl) answers by itself.
    if (engine::Physics2D::overlapPoint(position)) return;
    const glm::vec3 at(position, 0.0f);
    for (int i : inRound_) {
        if (!isPlaced_[static_cast<std::size_t>(i)]) continue;
        DragGameObject* drag = shapes[static_cast<std::size_t>(i)].get();
        auto* area = drag ? drag->getComponent<engine::Collider2D>() : nullptr;
        if (!area) continue;
        // contains also compares z, so the area is centred on z 0, where the touch point lies.
        engine::Bounds b = area->worldBounds();
        b.center.z = 0.0f;
        if (!b.contains(at)) continue;
        // The collider of a placed shape is off, so the wobble reads its area all the same.
        engine::Transform& t = drag->transform();
        // A second tap mid-wobble would otherwise start from a tilted shape and return to that
        // tilt. Only the wobble is killed, so a snap still gliding into place goes on.
        wobble_[static_cast<std::size_t>(i)].kill();
        t.setRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        wobble_[static_cast<std::size_t>(i)] =
            engine::tween::rotateTo(t, {0.0f, 0.0f, kWobbleDegrees}, kWobbleLeg).setLoops(4, engine::LoopKind::Yoyo);
        play(audioClipTapShape);
        // One touch gets one answer: a tap on a placed shape does not reach the board behind it.
        return;
    }
    engine::SpriteRenderer* picture = board.get();
    if (!picture) return;
    engine::Bounds b = picture->worldBounds();
    b.center.z = 0.0f;
    if (!b.contains(at)) return;
    if (engine::ParticleSystem* s = tapSparkles.get()) {
        s->transform().setPosition(glm::vec3(position, s->transform().position().z));
        s->play();
    }
    play(audioClipTapBoard);
}

// The board's sounds share the one source on its object, so a new clip takes the place of the
// last. A missing clip or source means silence and not an error.
void PuzzleBoard::play(const std::shared_ptr<engine::AudioClip>& clip) {
    if (!clip) return;
    engine::AudioSource* source = getComponent<engine::AudioSource>();
    if (!source) return;
    source->clip = clip;
    source->play();
}
