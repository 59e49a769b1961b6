// UI: buttons, pictures and text laid out on the screen.
//
// A Canvas is the root of a tree of UI elements: scene objects with a RectTransform
// (a rectangle placed relative to its parent's) and something to show: an Image, a
// Label. A screen-space canvas is laid out for a reference screen (1920x1080 here) and
// scaled to the real one, so the same tree fits any screen. A Button fires its onClick
// event when a finger (or the mouse) comes down and goes up on it.
//
// Here a panel holds a title, a picture and a "Pop!" button; each tap on the button
// counts on the label below it and plays a pop.
//
//   build/release/samples/sample_ui                      # in a window: click the button
//   build/release/samples/sample_ui --headless --frames 60 --screenshot 60:ui.png

#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/render/sprite.h"
#include "engine/text/label.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "sample.h"

namespace {

// A UI element: a child of `parent` with its rectangle centred at `at` (canvas units from
// the parent's centre) and of the given size.
engine::RectTransform& addElement(engine::World& world, const char* name, engine::Transform& parent, glm::vec2 at,
                                  glm::vec2 size) {
    engine::GameObject* object = world.createObject(name, &parent);
    auto* rect = object->addComponent<engine::RectTransform>();
    rect->setAnchorMin({0.5f, 0.5f}); // anchored to the parent's centre
    rect->setAnchorMax({0.5f, 0.5f});
    rect->setSizeDelta(size);
    rect->setAnchoredPosition(at);
    return *rect;
}

engine::Label& addText(engine::World& world, const char* name, engine::Transform& parent, glm::vec2 at,
                       const std::string& text, int size) {
    auto* label = addElement(world, name, parent, at, {700, 90}).gameObject().addComponent<engine::Label>();
    label->text = text;
    label->fontSize = size;
    label->alignment = engine::TextAlignment::Center;
    label->setColor({0.25f, 0.2f, 0.35f, 1});
    return *label;
}

// Counts the button's clicks on a label and pops. Subscribed with a callback bound to this
// component, so a click after it is destroyed calls nothing.
class TapCounter : public engine::Behaviour {
public:
    engine::Label* label = nullptr;
    void count() {
        ++taps_;
        label->text = "Taps: " + std::to_string(taps_);
        if (auto* pop = getComponent<engine::AudioSource>()) pop->play();
    }

private:
    int taps_ = 0;
};

void build(engine::World& world) {
    samples::addMainCamera(world, {0.98f, 0.93f, 0.8f, 1});

    // The canvas: screen space (the default), laid out for 1920x1080 and scaled to the screen.
    auto* canvas = world.createObject("Canvas")->addComponent<engine::Canvas>();
    engine::Transform& root = canvas->transform();

    // A panel: a sliced image keeps its rounded corners (the outer 40 px of the picture) at
    // any size and stretches only its middle.
    engine::RectTransform& panel = addElement(world, "Panel", root, {0, 0}, {900, 760});
    auto* panelImage = panel.gameObject().addComponent<engine::Image>();
    panelImage->setSprite(engine::Sprite::load("sprites/widgets/panel"));
    panelImage->imageType = engine::ImageType::Sliced;
    panelImage->sliceBorder = 40;
    panelImage->setColor({1, 1, 1, 1});

    // Children are placed in their parent's rectangle: these move with the panel.
    addText(world, "Title", panel.transform(), {0, 290}, "Hello, UI", 64);
    auto* picture = addElement(world, "Picture", panel.transform(), {0, 110}, {220, 220})
                        .gameObject().addComponent<engine::Image>();
    picture->setSprite(engine::Sprite::load("sprites/widgets/card_star"));
    picture->preserveAspect = true;

    // The button: an image to press and a Button that tints it while pressed.
    engine::RectTransform& button = addElement(world, "Pop Button", panel.transform(), {0, -110}, {360, 140});
    auto* buttonImage = button.gameObject().addComponent<engine::Image>();
    buttonImage->setSprite(engine::Sprite::load("sprites/widgets/panel"));
    buttonImage->imageType = engine::ImageType::Sliced;
    buttonImage->sliceBorder = 40;
    buttonImage->setColor({0.45f, 0.75f, 1, 1});
    auto* press = button.gameObject().addComponent<engine::Button>();
    addText(world, "Pop Label", button.transform(), {0, 0}, "Pop!", 56).setColor({1, 1, 1, 1});

    engine::Label& count = addText(world, "Count", panel.transform(), {0, -270}, "Taps: 0", 44);
    auto* counter = button.gameObject().addComponent<TapCounter>();
    counter->label = &count;
    auto* pop = button.gameObject().addComponent<engine::AudioSource>();
    pop->clip = engine::AudioClip::load("sounds/ui/pop");
    pop->playOnAwake = false;
    press->onClick.addListener(engine::Callback<>(counter, &TapCounter::count));
}

} // namespace

int main(int argc, char** argv) { return samples::runSample(argc, argv, "ui", build); }
