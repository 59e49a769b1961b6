// Scene files: a scene written as JSON instead of code.
//
// A scene file lists scene objects (name, parent, transform) and their components, each
// a registered type with the values of its registered fields. Fields can be numbers, text,
// colours, vectors, resource paths, references to other objects of the file, and events:
// lists of calls to make when the event fires, wired in the file. An object can be a copy
// of a template (a file of objects to reuse) with only what differs. docs/scene-format.md
// describes every key. A bad file is refused with one message naming the file, the object,
// the component and the field; it never crashes the program.
//
// Code makes a component usable from files by registering it once, before any file is
// read: its name, its fields and the methods events may call. Here that is Chime, which
// fires its event every `interval` seconds. samples/scene_files.json places a bell, wires
// each chime to the bell's sound and to a copy of the toy's sparkle template, and sets
// the interval.
//
//   build/release/samples/sample_scene_files                      # in a window
//   build/release/samples/sample_scene_files --headless --frames 200 --trace scene_files.jsonl

#include "engine/core/event.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "sample.h"

namespace {

class Chime : public engine::Behaviour {
public:
    float interval = 2.0f; // seconds between chimes; the file sets it
    engine::Event onChime;  // what each chime does; the file wires it

    void update() override {
        untilNext_ -= engine::Time::deltaTime();
        if (untilNext_ > 0) return;
        untilNext_ += interval;
        ring();
    }
    void ring() { onChime.invoke(); }

    // The one place that tells files about Chime. A field's C++ type decides what the file
    // holds (a number for a float, a list of calls for an Event); an unknown field, or a
    // value of the wrong kind, is refused when the file is read.
    static void registerType() {
        engine::registerType<Chime>("Chime")
            .field("interval", &Chime::interval)
            .range("interval", 0.05f, 60.0f)
            .field("onChime", &Chime::onChime)
            .method("ring", &Chime::ring); // events of other objects may call it too
    }

private:
    float untilNext_ = 1.0f; // the first chime after a second
};

} // namespace

int main(int argc, char** argv) {
    return samples::runSampleFile(argc, argv, TB_SAMPLES_DIR "/scene_files.json", Chime::registerType);
}
