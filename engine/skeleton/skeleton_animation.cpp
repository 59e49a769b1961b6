/*
 * Plays skeleton animations by keeping a clock for the current animation, one for the outgoing
 * animation and one for the mix between them. Changing the name only moves these pointers and
 * clocks; the next advance() turns them into a pose. Drawing, bounds and bone queries read that
 * stored pose, so they show the state of the last posing. The animation pointers come from the
 * skeleton's own data and have to be looked up again when the skeleton is swapped.
 */
#include "engine/skeleton/skeleton_animation.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/trace.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/render/render_context.h"
#include "engine/render/sprite.h"
#include "engine/skeleton/skeleton_utility.h"

namespace engine {

namespace {

// Widens a 2D transform to 4x4: the third column, the translation, moves to the fourth, and z
// passes through unchanged. A translation of (5, 7) ends up in out[3] as (5, 7, 0, 1).
glm::mat4 toMat4(const glm::mat3& m) {
    glm::mat4 out(1.0f);
    out[0] = glm::vec4(m[0].x, m[0].y, 0.0f, 0.0f);
    out[1] = glm::vec4(m[1].x, m[1].y, 0.0f, 0.0f);
    out[3] = glm::vec4(m[2].x, m[2].y, 0.0f, 1.0f);
    return out;
}

} // namespace

void SkeletonAnimation::registerType() {
    engine::registerType<SkeletonAnimation>("SkeletonAnimation")
        .inherit<Renderer>()
        .field("skeletonData", &SkeletonAnimation::skeletonData)
        .field("timeScale", &SkeletonAnimation::timeScale)
        .field("mixDuration", &SkeletonAnimation::mixDuration)
        .property<std::string>("animationName", &SkeletonAnimation::animationName, &SkeletonAnimation::setAnimationName)
        .property<Color>("color", &SkeletonAnimation::color, &SkeletonAnimation::setColor)
        .method("setAnimationName", &SkeletonAnimation::setAnimationName);
}

void SkeletonAnimation::attachUtility(SkeletonUtility* utility) { utility_ = utility; }

void SkeletonAnimation::detachUtility(SkeletonUtility* utility) {
    // Compares first, so that a late detach from one utility does not drop another attached since.
    if (utility_.get() == utility) utility_.reset();
}

void SkeletonAnimation::setAnimationName(const std::string& name) {
    // A repeated name still goes on when it is not empty and nothing is playing, so the lookup is
    // tried again.
    if (name == animationName_ && (current_ || name.empty() || !woken_)) return;
    if (!woken_) {
        // Before the creation step (a scene file's field): played from the start, no mix.
        animationName_ = name;
        return;
    }
    const SkeletonAnimationData* next = nullptr;
    if (!name.empty()) {
        next = skeletonData ? skeletonData->findAnimation(name) : nullptr;
        if (!next) {
            Log::error("{}: SkeletonAnimation: no animation \"{}\" in {}", this->name(), name,
                       skeletonData ? skeletonData->resourcePath() : std::string("(no skeleton)"));
            return;
        }
    }
    // The outgoing animation keeps its own clock and goes on moving during the mix. With nothing
    // playing before, the mix length is 0 and the new animation shows at once.
    previous_ = current_;
    previousTime_ = time_;
    mixLength_ = previous_ ? mixDuration : 0.0f;
    mixTime_ = 0.0f;
    current_ = next;
    time_ = 0.0f;
    animationName_ = name;
    if (Trace::enabled())
        Trace::emit("skeleton.animation", {{"object", this->name()}, {"animation", std::string_view(name)}});
}

bool SkeletonAnimation::isComplete() const {
    return current_ && !current_->loop && time_ >= current_->duration;
}

void SkeletonAnimation::awake() {
    woken_ = true;
    if (!skeletonData) {
        Log::error("{}: SkeletonAnimation has no skeletonData; it draws nothing", name());
        return;
    }
    pose_ = SkeletonPose(skeletonData);
    // The name is taken out first, so animationName_ stays empty if the lookup fails.
    std::string first = std::move(animationName_);
    animationName_.clear();
    setAnimationName(first);
    poseBones();
}

void SkeletonAnimation::advance(float dt) {
    if (!skeletonData) return;
    if (pose_.data() != skeletonData.get()) {
        // A skeleton swapped in code: a fresh pose, and the animation looked up again.
        pose_ = SkeletonPose(skeletonData);
        current_ = skeletonData->findAnimation(animationName_);
        // The outgoing animation belongs to the old skeleton, so the mix is dropped; time_ runs
        // on.
        previous_ = nullptr;
    }
    time_ += dt * timeScale;
    previousTime_ += dt * timeScale;
    // The mix runs on unscaled time. With timeScale 0.5 and mixDuration 0.2, two steps of 0.05
    // move the animation by 0.05 but the mix by 0.1, a weight of 0.5.
    mixTime_ += dt;
    poseBones();
    // Runs after posing, so the utility finds this step's bone matrices.
    if (SkeletonUtility* u = utility_.get()) u->afterPose();
}

void SkeletonAnimation::poseBones() {
    if (!pose_.data()) return;
    // The strict comparison also keeps a mix length of 0 from reaching the division below.
    if (previous_ && mixTime_ < mixLength_) {
        pose_.setToAnimation(*previous_, previousTime_);
        if (current_)
            pose_.mixToAnimation(*current_, time_, mixTime_ / mixLength_);
        else
            pose_.mixToAnimation(SkeletonAnimationData{}, 0.0f, mixTime_ / mixLength_);
    } else {
        previous_ = nullptr;
        if (current_)
            pose_.setToAnimation(*current_, time_);
        else
            pose_.setToSetupPose();
    }
    pose_.updateWorld();
}

void SkeletonAnimation::lateUpdate() { advance(Time::deltaTime()); }

glm::mat4 SkeletonAnimation::boneToWorld(int bone) const {
    return transform().localToWorldMatrix() * toMat4(pose_.world(bone));
}

glm::vec3 SkeletonAnimation::boneWorldPosition(std::string_view bone) const {
    const int i = pose_.data() ? pose_.data()->findBone(bone) : -1;
    if (i < 0) return transform().position();
    return glm::vec3(boneToWorld(i)[3]);
}

void SkeletonAnimation::draw(RenderContext& context) {
    if (!pose_.data()) return;
    const glm::mat4 toWorld = transform().localToWorldMatrix();
    for (const SlotData& slot : pose_.data()->slots()) {
        if (!slot.sprite) continue;
        // Applied from right to left: slot offset, then bone, then object.
        const glm::mat3 m = pose_.world(slot.bone) * SkeletonPose::matrixOf(slot.offset);
        const Color c{slot.color.r * color_.r, slot.color.g * color_.g, slot.color.b * color_.b, slot.color.a * color_.a};
        context.drawSprite(*slot.sprite, toWorld * toMat4(m), c);
    }
}

void SkeletonAnimation::listTextures(std::vector<Texture*>& out) const {
    if (!pose_.data()) return;
    // A texture used by several slots is listed once for each.
    for (const SlotData& slot : pose_.data()->slots())
        if (slot.sprite && slot.sprite->texture()) out.push_back(slot.sprite->texture().get());
}

Bounds SkeletonAnimation::worldBounds() const {
    const glm::mat4 toWorld = transform().localToWorldMatrix();
    Bounds b = Bounds::at(glm::vec3(toWorld[3]));
    bool first = true;
    if (!pose_.data()) return b;
    for (const SlotData& slot : pose_.data()->slots()) {
        if (!slot.sprite) continue;
        const glm::mat3 m = pose_.world(slot.bone) * SkeletonPose::matrixOf(slot.offset);
        Bounds s = Bounds::ofRect(toWorld * toMat4(m), slot.sprite->localMin(), slot.sprite->localMax());
        // The first sprite replaces the starting point, so the object's origin does not stretch
        // the bounds. Without sprites, that point is the result.
        if (first) {
            b = s;
            first = false;
        } else {
            b.encapsulate(s.min());
            b.encapsulate(s.max());
        }
    }
    return b;
}

} // namespace engine
