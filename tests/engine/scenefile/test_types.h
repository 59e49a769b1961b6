/*
 * Probe registers its fields and methods under strings, which scene files then use to set values
 * and wire events; its unregistered members record what was called and when, so tests can read the
 * effects back. registerTestTypes() has to run before a file that names these types is read. A
 * TempAssets has to be alive while resources are looked up, because it sets the roots that
 * TestClip::load() searches.
 */
#pragma once
// Small component and resource types with every kind of field, and a temporary resource
// folder that tests write their scene files into.

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/data/resources.h"
#include "engine/scenefile/template.h"

namespace scenefile_test {

/// A stand-in for the audio module's clips: exists when sounds/<path>.wav exists.
struct TestClip {
    static constexpr const char* resourceKind = "sound clip";
    // Checks that the file is there but never opens it, so an empty .wav is enough. A missing file
    // gives null. The path is kept as given, without the extension.
    static std::shared_ptr<TestClip> load(std::string_view path) {
        if (!engine::Resources::findFile(path, {".wav"})) return nullptr;
        auto c = std::make_shared<TestClip>();
        c->path = std::string(path);
        return c;
    }
    const std::string& resourcePath() const { return path; }
    std::string path;
};

enum class Mode { First = 0, Second = 1, Third = 2 };
// The unnamed parameter just selects the overload by type. The list is written by hand, so a new
// Mode value has to be added here as well.
constexpr auto enumValues(Mode) { return std::array{Mode::First, Mode::Second, Mode::Third}; }

// A new field needs both a member here and a line in registerType(); without the latter, scene
// files can't name it.
struct Probe : engine::Behaviour {
    bool flag = false;
    int count = 0;
    float level = 0.0f; // limited to 0..10
    std::string layerName; // a sorting layer
    float speed = 0.0f;
    std::string text = "default";
    Mode mode = Mode::First;
    engine::Color tint = engine::Color::white();
    glm::vec2 offset{0.0f};
    glm::vec3 target{0.0f};
    std::shared_ptr<TestClip> clip;
    std::shared_ptr<engine::Template> prefab;
    engine::Handle<engine::GameObject> other;
    engine::Handle<Probe> peer;
    engine::Handle<engine::Transform> anchor;
    engine::Event onFire;
    std::vector<int> numbers;
    std::vector<std::string> words;
    std::vector<engine::Color> palette;
    std::vector<glm::vec2> points;
    std::vector<engine::Handle<engine::GameObject>> objects;
    std::vector<std::shared_ptr<TestClip>> clips;
    // Registered, but set by none of the scenes here, so 7 shows that a key left out keeps the
    // default.
    int untouched = 7;

    // What the methods and the creation step saw.
    int seenCountInAwake = -1;
    int pokes = 0;
    std::vector<std::string> heard;
    engine::GameObject* pointedAt = nullptr;

    // Copies the count as it is at this moment, so tests can tell whether fields were set before
    // or after.
    void awake() override { seenCountInAwake = count; }
    void poke() { ++pokes; }
    void setCount(int n) { count = n; }
    void setFlag(bool b) { flag = b; }
    void setSpeed(float s) { speed = s; }
    void say(const std::string& s) { heard.push_back(s); }
    void pointAt(engine::Handle<engine::GameObject> o) { pointedAt = o.get(); }

    static void registerType() {
        // range() and namedFrom() refer to a field by its string, so renaming a field means
        // changing those lines too.
        engine::registerType<Probe>("Probe")
            .field("flag", &Probe::flag)
            .field("count", &Probe::count)
            .field("level", &Probe::level)
            .range("level", 0, 10)
            .field("layerName", &Probe::layerName)
            .namedFrom("layerName", "sorting layer")
            .field("speed", &Probe::speed)
            .field("text", &Probe::text)
            .field("mode", &Probe::mode)
            .field("tint", &Probe::tint)
            .field("offset", &Probe::offset)
            .field("target", &Probe::target)
            .field("clip", &Probe::clip)
            .field("prefab", &Probe::prefab)
            .field("other", &Probe::other)
            .field("peer", &Probe::peer)
            .field("anchor", &Probe::anchor)
            .field("onFire", &Probe::onFire)
            .field("numbers", &Probe::numbers)
            .field("words", &Probe::words)
            .field("palette", &Probe::palette)
            .field("points", &Probe::points)
            .field("objects", &Probe::objects)
            .field("clips", &Probe::clips)
            .field("untouched", &Probe::untouched)
            .method("poke", &Probe::poke)
            .method("setCount", &Probe::setCount)
            .method("setFlag", &Probe::setFlag)
            .method("setSpeed", &Probe::setSpeed)
            .method("say", &Probe::say)
            .method("pointAt", &Probe::pointAt);
    }
};

/// A plain component (no enabled flag).
struct Plain : engine::Component {
    int value = 0;
    static void registerType() { engine::registerType<Plain>("Plain").field("value", &Plain::value); }
};

// Inline because more than one test file includes this header.
inline void registerTestTypes() {
    Probe::registerType();
    Plain::registerType();
}

/// A fresh resource folder under the system's temporary folder, made the only resource
/// root for the test's lifetime.
class TempAssets {
public:
    TempAssets() {
        // Numbers the folders within a process, and the process id keeps test processes that run
        // side by side apart: for process 1234 the names end in 1234_0, 1234_1 and so on.
        static int counter = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("tb_scenefile_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        // Clears what an earlier process with the same id may have left behind.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        // Has to come before setRoots(), or the destructor would restore the temporary folder
        // instead of the earlier roots.
        previous_ = engine::Resources::roots();
        engine::Resources::setRoots({dir_});
        // Templates are shared by path, so one cached from an earlier folder could answer for a
        // new file with the same path. The destructor clears the cache again for whatever runs
        // next.
        engine::Template::clearCache();
        write("sounds/beep.wav", "");
        write("sounds/boop.wav", "");
    }
    ~TempAssets() {
        engine::Resources::setRoots(previous_);
        engine::Template::clearCache();
        std::error_code ec;
        // The overload with an error code doesn't throw when the removal fails, which matters
        // inside a destructor.
        std::filesystem::remove_all(dir_, ec);
    }
    void write(const std::string& path, const std::string& text) const {
        auto p = dir_ / path;
        std::filesystem::create_directories(p.parent_path());
        // Replaces a file that already exists. Binary mode keeps line ends as they are, and the
        // temporary stream closes at the end of the statement, so the text can be read right
        // after.
        std::ofstream(p, std::ios::binary) << text;
    }
    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
    std::vector<std::filesystem::path> previous_;
};

} // namespace scenefile_test
