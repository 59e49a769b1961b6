#pragma once
// A skeleton file as the runtime uses it: a bone hierarchy, the sprites attached to bones
// (slots, drawn in file order) and named animations of bone translation, rotation and scale.
// The file format is described in docs/skeleton-format.md. Loaded once per path and shared
// by every SkeletonAnimation that plays it; immutable once loaded.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/color.h"

namespace engine {

class Sprite;

/// A bone's pose relative to its parent: translation (world units), rotation (degrees,
/// counter-clockwise) and scale.
struct BonePose {
    glm::vec2 position{0.0f};
    float rotation = 0.0f;
    glm::vec2 scale{1.0f};
};

struct BoneData {
    std::string name;
    int parent = -1; ///< Index of the parent bone (always before this one); -1 for the root.
    BonePose setup;  ///< The rest pose.
};

struct SlotData {
    std::string name;
    int bone = 0;
    std::shared_ptr<Sprite> sprite; ///< nullptr: the slot draws nothing.
    BonePose offset;                ///< The picture's place relative to its bone.
    Color color = Color::white();
};

/// One key of a timeline: at `time` seconds the value is `value` (x only for rotation).
/// A stepped key holds its value until the next key; otherwise the value moves linearly.
struct AnimationKey {
    float time = 0.0f;
    glm::vec2 value{0.0f};
    bool stepped = false;
};

/// The keys of one property of one bone, sorted by time.
struct BoneTimeline {
    enum class Property { Translate, Rotate, Scale };
    int bone = 0;
    Property property = Property::Translate;
    std::vector<AnimationKey> keys;

    /// The value at `time` (before the first key: the first key's value; after the last:
    /// the last key's value). Allocates nothing.
    glm::vec2 sample(float time) const;
};

struct SkeletonAnimationData {
    std::string name;
    float duration = 0.0f; ///< Seconds; the last key's time unless the file says more.
    bool loop = true;
    std::vector<BoneTimeline> timelines;
};

class SkeletonData {
public:
    static constexpr const char* resourceKind = "skeleton";
    static constexpr bool concurrentLoad = true;

    /// The skeleton file at the resource path (".json"), shared with every other user of the
    /// path; nullptr when it is missing or broken (logged once, naming the file and field).
    /// Thread-safe.
    static std::shared_ptr<SkeletonData> load(std::string_view path);
    /// As load, but the fault is left in `error` instead of being logged.
    static std::shared_ptr<SkeletonData> load(std::string_view path, std::string& error);
    /// Reads a skeleton from JSON text; `file` names it in messages. Sprites are loaded by
    /// their resource paths. nullptr with "<file>: <field>: <what>" in `error` on a fault.
    static std::shared_ptr<SkeletonData> parse(std::string_view text, std::string_view file, std::string& error);
    static void clearCache();

    const std::string& resourcePath() const { return path_; }
    const std::vector<BoneData>& bones() const { return bones_; }
    const std::vector<SlotData>& slots() const { return slots_; }
    const std::vector<SkeletonAnimationData>& animations() const { return animations_; }

    /// Index of the bone of that name, -1 when there is none.
    int findBone(std::string_view name) const;
    /// The animation of that name, nullptr when there is none.
    const SkeletonAnimationData* findAnimation(std::string_view name) const;

private:
    friend struct SkeletonReader;
    std::string path_;
    std::vector<BoneData> bones_;
    /// Bone indices by name, filled as bones are read: a file of hundreds of thousands of
    /// bones names a parent for each, and a scan per name made that take minutes.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, int, NameHash, std::equal_to<>> boneByName_;
    std::vector<SlotData> slots_;
    std::vector<SkeletonAnimationData> animations_;
};

} // namespace engine
