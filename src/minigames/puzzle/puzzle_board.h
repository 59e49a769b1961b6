#pragma once
// The shape puzzle's rounds. Each round shows three, four or five big shapes (in turn) from
// the board's set, in a row along the bottom in a shuffled order, and their outlines in a
// row above. A toddler drags a shape (its DragGameObject); let go near its own outline
// (within snapDistance of it), the shape snaps into place with a happy sound and sparkles
// and can no longer be moved; let go anywhere else, it glides back to its place in the row.
// When every shape of the round is in, a short celebration plays and a new round begins.
// Every time the puzzle is shown a new round starts. A touch that finds nothing to drag still
// gets an answer: a shape already in its place wobbles with a soft note, and the bare board
// sparkles under the finger with a soft pop.

#include <algorithm>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/tween/tween_handle.h"

namespace engine {
class AudioSource;
class ParticleSystem;
class SpriteRenderer;
class Transform;
} // namespace engine
class DragGameObject;
class TouchHandler;

class PuzzleBoard : public engine::Behaviour {
public:
    /// Registered as "PuzzleBoard" with the fields below and the method "newRound".
    static void registerType();

    /// Every shape the rounds choose from (each with a DragGameObject and a 2D collider).
    std::vector<engine::Handle<DragGameObject>> shapes;
    /// The outline of each shape, parallel to `shapes`.
    std::vector<engine::Handle<engine::Transform>> outlines;
    /// How close to its outline (world units, centre to centre) a released shape snaps in.
    float snapDistance = 1.4f;
    /// Heights (world units, relative to the board) of the outlines' row and the shapes' row,
    /// and the distance between neighbours in a row.
    float outlineRowY = 1.6f;
    float shapeRowY = -2.6f;
    float spacing = 3.3f;
    /// Played at the outline of a shape that snaps in, and over the board when all are in.
    engine::Handle<engine::ParticleSystem> sparkles;
    engine::Handle<engine::ParticleSystem> celebration;
    /// Played on the board's own AudioSource.
    std::shared_ptr<engine::AudioClip> audioClipSnap;
    std::shared_ptr<engine::AudioClip> audioClipBack;
    std::shared_ptr<engine::AudioClip> audioClipCelebrate;
    /// Seconds from the last snap to the new round.
    float celebrationSeconds = 2.5f;
    /// The dispatcher whose began events the board answers where nothing else is touched,
    /// the board's picture (where a touch counts as on the board), the burst played under
    /// the finger there, and the sounds of a touch on a placed shape and on the bare board.
    engine::Handle<TouchHandler> touchHandler;
    engine::Handle<engine::SpriteRenderer> board;
    engine::Handle<engine::ParticleSystem> tapSparkles;
    std::shared_ptr<engine::AudioClip> audioClipTapShape;
    std::shared_ptr<engine::AudioClip> audioClipTapBoard;

    /// Seconds a shape takes to snap in and to glide back.
    static constexpr float kSnapSeconds = 0.15f;
    static constexpr float kGlideSeconds = 0.4f;
    /// A placed shape's wobble: it tilts this far (degrees) and back, twice, each leg this long.
    static constexpr float kWobbleDegrees = 12.0f;
    static constexpr float kWobbleLeg = 0.08f;

    /// Starts a new round (traced as "puzzle.round" with `round` and `shapes`).
    void newRound();

    /// The current round (1 for the first) and how many of its shapes are in.
    int round() const { return round_; }
    int placed() const { return static_cast<int>(std::count(isPlaced_.begin(), isPlaced_.end(), true)); }
    /// Indices into `shapes` of the current round's shapes, in row order.
    const std::vector<int>& roundShapes() const { return inRound_; }
    /// Where shape i waits in the row (world position); valid for the round's shapes.
    glm::vec3 homeOf(int i) const;

    void awake() override;
    void onEnable() override;
    void update() override;

private:
    void released(int i);
    void touchBegan(int fingerId, glm::vec2 position);
    void play(const std::shared_ptr<engine::AudioClip>& clip);
    engine::Routine nextRoundAfterCelebration();

    std::vector<int> inRound_;
    std::vector<glm::vec3> home_;
    std::vector<bool> wasDragged_;
    std::vector<bool> isPlaced_;
    std::vector<engine::TweenHandle> wobble_;
    int round_ = 0;
};
