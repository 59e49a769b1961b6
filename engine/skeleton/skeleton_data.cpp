/*
 * Turns skeleton JSON into bones, slots and animation timelines, and samples those timelines by
 * time. load() asks the cache first, then finds and reads the file, hands the text to parse() and
 * caches the result under its path. Inside parse(), SkeletonReader reads the bones before anything
 * else, because slots and timelines name their bones and are stored with the bone's index. The
 * first failed check ends the read with a null result and a message, so a half-filled skeleton is
 * not handed out.
 */
#include "engine/skeleton/skeleton_data.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/data/input_file.h"
#include "engine/data/json_type.h"
#include "engine/data/resource_cache.h"
#include "engine/data/resources.h"
#include "engine/render/sprite.h"
#include "engine/scenefile/json_read.h"

namespace engine {

using namespace json_read;

namespace {

// Created on first use; both load() overloads and clearCache() share this one instance.
ResourceCache<SkeletonData>& cache() {
    static ResourceCache<SkeletonData> c;
    return c;
}

/// `where.key`, for a message.
Where at(const Where& where, std::string_view key) { return Where(where, ".", key); }

// The check follows the conversion, so a value that became infinite as a float is refused too. An
// infinite or NaN key time would break the ordering and the division in BoneTimeline::sample().
float finite(const json& j, const Where& what) {
    float v = readFloat(j, what);
    if (!std::isfinite(v)) fail(fmt::format("{}: must be a finite number", what));
    return v;
}

glm::vec2 vec2(const json& j, const Where& what) {
    glm::vec3 v = readVector(j, 2, 2, what);
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) fail(fmt::format("{}: must be finite numbers", what));
    return {v.x, v.y};
}

// The reference points into the JSON value, so it lasts only as long as the document; callers that
// keep the text copy it.
const std::string& text(const json& j, const Where& what) {
    if (!j.is_string()) fail(fmt::format("{}: expects text, not {}", what, jsonTypeName(j)));
    return j.get_ref<const std::string&>();
}

/// position, rotation and scale of a bone or slot object.
BonePose readPose(const json& j, const Where& where) {
    // A key that is absent leaves the default of BonePose in place.
    BonePose p;
    if (auto it = j.find("position"); it != j.end()) p.position = vec2(*it, at(where, "position"));
    if (auto it = j.find("rotation"); it != j.end()) p.rotation = finite(*it, at(where, "rotation"));
    if (auto it = j.find("scale"); it != j.end()) {
        // A single number scales both axes: 2 gives (2, 2), the same as [2, 2].
        if (it->is_number())
            p.scale = glm::vec2(finite(*it, at(where, "scale")));
        else
            p.scale = vec2(*it, at(where, "scale"));
    }
    return p;
}

} // namespace

// Fills the skeleton it refers to in place, appending bones, slots and animations as it goes. The
// checks rely on fail() not returning: the lines after them use the value that was just checked.
struct SkeletonReader {
    SkeletonData& data;

    // Finds only bones already entered in the name map. While the bones are still being read, that
    // means the ones earlier in the file.
    int boneIndex(const json& j, const Where& what) const {
        const std::string& name = text(j, what);
        int i = data.findBone(name);
        if (i < 0) fail(fmt::format("{}: no bone \"{}\"", what, name));
        return i;
    }

    void read(const json& doc) {
        if (!doc.is_object()) fail("expects an object");
        onlyKeys(doc, {"format", "bones", "slots", "animations"}, "");
        auto format = doc.find("format");
        if (format == doc.end()) fail("format: missing (1)");
        if (!isIntIn(*format, 1, 1)) fail("format: only format 1 is known");
        readBones(doc);
        readSlots(doc);
        readAnimations(doc);
    }

    void readBones(const json& doc) {
        auto bones = doc.find("bones");
        if (bones == doc.end() || !bones->is_array() || bones->empty()) fail("bones: expects an array of at least one bone");
        const Where list("bones");
        for (std::size_t i = 0; i < bones->size(); ++i) {
            const json& b = (*bones)[i];
            const Where where(list, i);
            if (!b.is_object()) fail(fmt::format("{}: expects an object", where));
            onlyKeys(b, {"name", "parent", "position", "rotation", "scale"}, where);
            BoneData bone;
            auto name = b.find("name");
            if (name == b.end()) fail(fmt::format("{}.name: missing", where));
            bone.name = text(*name, at(where, "name"));
            if (bone.name.empty()) fail(fmt::format("{}.name: must not be empty", where));
            // Names must be unique because parents, slots and timelines refer to bones by name,
            // and the map holds one index per name.
            if (data.findBone(bone.name) >= 0) fail(fmt::format("{}.name: a second bone \"{}\"", where, bone.name));
            auto parent = b.find("parent");
            // A null parent counts as none, which only the first bone may have. The map is still
            // empty for that bone, so naming a parent there fails in boneIndex(). With bones root,
            // arm, hand in this order, hand may name root or arm, but arm may not name hand.
            if (parent != b.end() && !parent->is_null()) {
                // Parents come first, so the hierarchy is posed in one pass and has no cycles.
                bone.parent = boneIndex(*parent, at(where, "parent"));
            } else if (i > 0) {
                fail(fmt::format("{}.parent: only the first bone is the root; every other bone names its parent", where));
            }
            bone.setup = readPose(b, where);
            // Known by name only from here on: a bone cannot be its own parent.
            data.boneByName_.emplace(bone.name, static_cast<int>(i));
            // Each pass appends exactly one bone, so the index i put in the map is also the bone's
            // position in bones_.
            data.bones_.push_back(std::move(bone));
        }
    }

    void readSlots(const json& doc) {
        auto slots = doc.find("slots");
        if (slots == doc.end()) return;
        if (!slots->is_array()) fail("slots: expects an array");
        const Where list("slots");
        for (std::size_t i = 0; i < slots->size(); ++i) {
            const json& s = (*slots)[i];
            const Where where(list, i);
            if (!s.is_object()) fail(fmt::format("{}: expects an object", where));
            onlyKeys(s, {"name", "bone", "sprite", "position", "rotation", "scale", "color"}, where);
            SlotData slot;
            if (auto it = s.find("name"); it != s.end()) slot.name = text(*it, at(where, "name"));
            auto bone = s.find("bone");
            if (bone == s.end()) fail(fmt::format("{}.bone: missing", where));
            slot.bone = boneIndex(*bone, at(where, "bone"));
            // A slot without a sprite, or with null, is valid and keeps its bone, offset and
            // colour. A sprite that is named must load now, or the whole skeleton is refused.
            if (auto it = s.find("sprite"); it != s.end() && !it->is_null()) {
                const std::string& path = text(*it, at(where, "sprite"));
                if (!Resources::isSafePath(path)) fail(fmt::format("{}.sprite: \"{}\" is not a resource path", where, path));
                slot.sprite = Sprite::load(path);
                if (!slot.sprite) fail(fmt::format("{}.sprite: no sprite \"{}\"", where, path));
            }
            slot.offset = readPose(s, where);
            if (auto it = s.find("color"); it != s.end())
                if (!it->is_string() || !parseHexColor(it->get_ref<const std::string&>(), slot.color))
                    fail(fmt::format("{}.color: expects \"#RRGGBB\" or \"#RRGGBBAA\"", where));
            // A missing or empty name falls back to the bone's name, so several unnamed slots on
            // one bone share it.
            if (slot.name.empty()) slot.name = data.bones_[static_cast<std::size_t>(slot.bone)].name;
            data.slots_.push_back(std::move(slot));
        }
    }

    void readAnimations(const json& doc) {
        auto anims = doc.find("animations");
        if (anims == doc.end()) return;
        if (!anims->is_object()) fail("animations: expects an object of animations by name");
        const Where list("animations");
        for (auto& [name, a] : anims->items()) {
            const Where where(list, ".", name);
            if (!a.is_object()) fail(fmt::format("{}: expects an object", where));
            onlyKeys(a, {"loop", "duration", "bones"}, where);
            SkeletonAnimationData anim;
            anim.name = name;
            if (auto it = a.find("loop"); it != a.end()) {
                if (!it->is_boolean()) fail(fmt::format("{}.loop: expects true or false", where));
                anim.loop = it->get<bool>();
            }
            // Latest key time over all timelines of this animation; it gives the default duration
            // and the lower limit for a stated one.
            float lastKey = 0.0f;
            if (auto bones = a.find("bones"); bones != a.end()) {
                if (!bones->is_object()) fail(fmt::format("{}.bones: expects an object of timelines by bone name", where));
                for (auto& [boneName, tl] : bones->items()) {
                    const Where bonesAt(where, ".", "bones");
                    const Where bw(bonesAt, ".", boneName);
                    int bone = data.findBone(boneName);
                    if (bone < 0) fail(fmt::format("{}: no bone \"{}\"", bw, boneName));
                    if (!tl.is_object()) fail(fmt::format("{}: expects an object", bw));
                    onlyKeys(tl, {"translate", "rotate", "scale"}, bw);
                    // The properties are looked up in this fixed order, so a bone's timelines are
                    // stored as translate, rotate, scale however the file orders them.
                    for (auto [key, property] : {std::pair{"translate", BoneTimeline::Property::Translate},
                                                 std::pair{"rotate", BoneTimeline::Property::Rotate},
                                                 std::pair{"scale", BoneTimeline::Property::Scale}}) {
                        auto it = tl.find(key);
                        if (it == tl.end()) continue;
                        BoneTimeline timeline = readTimeline(*it, property, at(bw, key));
                        timeline.bone = bone;
                        // readTimeline() refuses an empty array and keeps times increasing, so
                        // back() exists and is the timeline's latest key.
                        lastKey = std::max(lastKey, timeline.keys.back().time);
                        anim.timelines.push_back(std::move(timeline));
                    }
                }
            }
            // With timelines ending at 0.8 and 1.5 the duration is 1.5. A stated 2 is accepted,
            // and sample() holds the last values for the extra 0.5 seconds; a stated 1 is refused.
            // Without keys and without a stated duration it is 0.
            anim.duration = lastKey;
            if (auto it = a.find("duration"); it != a.end()) {
                float d = finite(*it, at(where, "duration"));
                if (d < lastKey) fail(fmt::format("{}.duration: {} ends before the last key ({})", where, d, lastKey));
                anim.duration = d;
            }
            data.animations_.push_back(std::move(anim));
        }
    }

    static BoneTimeline readTimeline(const json& j, BoneTimeline::Property property, const Where& where) {
        if (!j.is_array() || j.empty()) fail(fmt::format("{}: expects an array of at least one key", where));
        BoneTimeline tl;
        tl.property = property;
        for (std::size_t i = 0; i < j.size(); ++i) {
            const json& k = j[i];
            const Where kw(where, i);
            if (!k.is_object()) fail(fmt::format("{}: expects {{\"time\": seconds, \"value\": ...}}", kw));
            onlyKeys(k, {"time", "value", "curve"}, kw);
            AnimationKey key;
            auto time = k.find("time");
            if (time == k.end()) fail(fmt::format("{}.time: missing", kw));
            key.time = finite(*time, at(kw, "time"));
            if (key.time < 0) fail(fmt::format("{}.time: must not be negative", kw));
            // Equal times are refused as well: 0, 0.5, 0.5 fails at the third key. sample() needs
            // this, as it divides by the gap between two neighbouring keys and searches them by
            // binary search.
            if (!tl.keys.empty() && key.time <= tl.keys.back().time)
                fail(fmt::format("{}.time: keys must be in increasing time order", kw));
            auto value = k.find("value");
            if (value == k.end()) fail(fmt::format("{}.value: missing", kw));
            // Rotation is a single number kept in x with y at 0, so that all three properties
            // share one key type and one sample(). Scale takes a number or a pair; translation
            // needs a pair.
            if (property == BoneTimeline::Property::Rotate)
                key.value = {finite(*value, at(kw, "value")), 0.0f};
            else if (property == BoneTimeline::Property::Scale && value->is_number())
                key.value = glm::vec2(finite(*value, at(kw, "value")));
            else
                key.value = vec2(*value, at(kw, "value"));
            // The curve belongs to the span that starts at this key, so on the last key it has no
            // effect on sampling.
            if (auto c = k.find("curve"); c != k.end()) {
                const std::string& curve = text(*c, at(kw, "curve"));
                if (curve == "stepped")
                    key.stepped = true;
                else if (curve != "linear")
                    fail(fmt::format("{}.curve: \"{}\" is neither \"linear\" nor \"stepped\"", kw, curve));
            }
            tl.keys.push_back(key);
        }
        return tl;
    }
};

// Before the first key and after the last the end values are held; time is not wrapped here, so
// looping is up to the caller. These early returns also guarantee that the search below finds a
// key that has another one before it.
glm::vec2 BoneTimeline::sample(float time) const {
    if (keys.empty()) return glm::vec2(0.0f);
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // The first key after `time`; timelines are short, but binary search keeps long ones cheap.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const AnimationKey& k) { return t < k.time; });
    const AnimationKey& b = *next;
    const AnimationKey& a = *(next - 1);
    if (a.stepped) return a.value;
    // With keys 10 at 0 s and 30 at 2 s, time 0.5 gives f = 0.25 and the value 15; a stepped first
    // key would give 10. Angles are blended as plain numbers: halfway from 350 to 10 is 180, not
    // 0.
    float f = (time - a.time) / (b.time - a.time);
    return a.value + (b.value - a.value) * f;
}

int SkeletonData::findBone(std::string_view name) const {
    auto it = boneByName_.find(name);
    return it == boneByName_.end() ? -1 : it->second;
}

// The pointer leads into animations_, so it is valid only while this skeleton lives and that list
// is unchanged.
const SkeletonAnimationData* SkeletonData::findAnimation(std::string_view name) const {
    for (const auto& a : animations_)
        if (a.name == name) return &a;
    return nullptr;
}

std::shared_ptr<SkeletonData> SkeletonData::parse(std::string_view text, std::string_view file, std::string& error) {
    auto data = std::make_shared<SkeletonData>();
    SkeletonReader reader{*data};
    // JSON parsing runs inside the callback, so syntax errors and failed checks are reported the
    // same way. The json_read:: prefix is needed because a plain parse would name this member
    // function.
    if (!readJsonFile(file, error, [&] { reader.read(json_read::parse(text)); })) return nullptr;
    return data;
}

std::shared_ptr<SkeletonData> SkeletonData::load(std::string_view path, std::string& error) {
    std::string key(path);
    // A hit returns before the path check and leaves `error` untouched.
    if (auto hit = cache().find(key)) return hit;
    if (!Resources::isSafePath(path)) {
        error = fmt::format("skeleton \"{}\": not a resource path", path);
        return nullptr;
    }
    auto file = Resources::findFile(path, {".json"});
    if (!file) {
        error = fmt::format("skeleton \"{}\": no file {}.json", path, path);
        return nullptr;
    }
    std::string why;
    auto body = readInputFile(*file, InputLimits::maxDocumentBytes, why);
    if (!body) {
        error = fmt::format("skeleton \"{}\": {}", path, why);
        return nullptr;
    }
    auto data = parse(*body, key + ".json", error);
    if (!data) return nullptr;
    // Set before the skeleton enters the cache, so whoever gets it from there sees its path. A
    // skeleton made by parse() alone keeps path_ as it was constructed.
    data->path_ = key;
    return cache().keep(key, std::move(data));
}

std::shared_ptr<SkeletonData> SkeletonData::load(std::string_view path) {
    std::string error;
    auto data = load(path, error);
    // firstReport() is asked only after a failure, so a successful load does not touch the record
    // of reported paths.
    if (!data && cache().firstReport(path)) Log::error("skeleton: {}", error);
    return data;
}

// Skeletons still held elsewhere live on through their shared pointers; a later load() reads the
// file again and makes a separate object.
void SkeletonData::clearCache() { cache().clear(); }

} // namespace engine
