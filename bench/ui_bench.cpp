// Frame cost of a canvas of 200 UI elements (70 buttons with a label each, 60 images) on a
// 1920x1080 headless screen, outside pixel rasterisation, as a fraction of a 16.7 ms frame:
//  - busy: ten fingers slide across the canvas every frame (hover, press, tint, release);
//  - idle: nothing touches or changes it (the layout must not run at all).
// Prints p50 and p99 of each, and the layout passes each run needed.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/app/services.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/data/resources.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_system.h"
#include "engine/render/camera.h"
#include "engine/render/headless_display.h"
#include "engine/render/raster_clock.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite.h"
#include "engine/text/label.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int W = 1920, H = 1080;
constexpr double kFrame = 1.0 / 60.0;
// Each run steps 660 frames; the first 60 are stepped but leave no cost sample.
constexpr int kWarmup = 60, kFrames = 600;

// Both anchors and the pivot sit at {0, 0}, so elements are laid out by plain offsets from one
// corner of the parent, and size is the whole extent since the anchors coincide.
engine::RectTransform* place(engine::World& world, const std::string& name, engine::Transform& parent, glm::vec2 at,
                             glm::vec2 size) {
    auto* o = world.createObject(name, &parent);
    auto* rt = o->addComponent<engine::RectTransform>();
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({0, 0});
    rt->setPivot({0, 0});
    rt->setSizeDelta(size);
    rt->setAnchoredPosition(at);
    return rt;
}

// Takes a copy, so sorting leaves the caller's samples in frame order. The index is floor(p * n),
// capped at n - 1: with 600 samples, 0.5 reads index 300 and 0.99 reads index 594. Needs at least
// one sample.
double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(std::min<double>(v.size() - 1, std::floor(p * static_cast<double>(v.size()))))];
}

struct Figures {
    double p50 = 0, p99 = 0;
    unsigned long long layouts = 0;
};

} // namespace

int main() {
    engine::Resources::setRoots({TB_ASSETS_BUILD_DIR, TB_ASSETS_SOURCE_DIR});
    engine::World world;
    std::vector<engine::Touch> touches;
    engine::ServiceOptions options;
    options.tweens = false;
    options.display = engine::HeadlessDisplay::create(W, H);
    engine::Services services = engine::addDefaultServices(world, std::move(options));
    auto* input = services.input;
    input->setDesktopDevelopmentRun(false);
    // Copies whatever touches holds when input is polled, so the vector must be filled before the
    // world steps; empty means no finger is down.
    input->setTouchProvider([&](std::uint64_t, std::vector<engine::Touch>& out) { out = touches; });
    auto* ui = services.ui;
    auto* cam = world.createObject("Main Camera");
    cam->setTag("MainCamera");
    cam->transform().setPosition({0, 0, -10});
    cam->addComponent<engine::Camera>()->orthographicSize = 5.4f;

    auto* canvas = world.createObject("Canvas")->addComponent<engine::Canvas>();
    // Loaded once and shared: all buttons use the one panel sprite and all pictures the one card
    // sprite.
    auto panel = engine::Sprite::load("sprites/widgets/panel");
    auto card = engine::Sprite::load("sprites/widgets/card_star");
    int elements = 0;
    for (int i = 0; i < 70; ++i) { // 10 columns x 7 rows of buttons with labels
        // Button 37 is column 7, row 3, at {1335, 370}. The last column ends at 1875 and the top
        // row at 790, below the pictures, which start at 830.
        const glm::vec2 at{40.0f + (i % 10) * 185.0f, 40.0f + (i / 10) * 110.0f};
        auto* b = place(world, "button " + std::to_string(i), canvas->transform(), at, {170, 90});
        auto* image = b->gameObject().addComponent<engine::Image>();
        image->setSprite(panel);
        image->imageType = engine::ImageType::Sliced;
        image->sliceBorder = 40;
        // Red rises from 0.3 to 0.99 at button 69, so each button has its own colour and none
        // passes 1.
        image->setColor({0.3f + 0.01f * i, 0.6f, 1.0f, 1.0f});
        b->gameObject().addComponent<engine::Button>();
        // Child of the button at offset zero with the same size, so the label covers it exactly.
        auto* l = place(world, "label " + std::to_string(i), b->transform(), {0, 0}, {170, 90});
        auto* label = l->gameObject().addComponent<engine::Label>();
        label->text = "Button " + std::to_string(i);
        label->fontSize = 30;
        label->alignment = engine::TextAlignment::Center;
        elements += 2;
    }
    for (int i = 0; i < 60; ++i) { // a strip of pictures along the top
        auto* p = place(world, "image " + std::to_string(i), canvas->transform(), {20.0f + (i % 30) * 63.0f, 830.0f + (i / 30) * 120.0f},
                        {60, 60});
        p->gameObject().addComponent<engine::Image>()->setSprite(card);
        ++elements;
    }

    // Steps the world with or without fingers and returns the run's figures. The layout count
    // spans the warm-up too, so one layout pass there already shows in the idle figure.
    auto run = [&](bool fingers) {
        std::vector<double> costs;
        const auto layoutsBefore = ui->layoutCount();
        for (int f = 0; f < kWarmup + kFrames; ++f) {
            touches.clear();
            if (fingers) {
                for (int id = 0; id < 10; ++id) {
                    // Each finger sweeps its own lane across the buttons and lifts every 90 frames.
                    const int phase = f % 90;
                    // x runs from 60 to 1840 in steps of 20, staying inside the 1920 wide screen;
                    // the ten lanes lie at y 60 to 735.
                    const float x = 60.0f + static_cast<float>(phase) * 20.0f;
                    const float y = 60.0f + static_cast<float>(id) * 75.0f;
                    const auto p = phase == 0 ? engine::TouchPhase::Began
                                 : phase == 89 ? engine::TouchPhase::Ended
                                               : engine::TouchPhase::Moved;
                    touches.push_back({id, {x, y}, p});
                }
            }
            // The touches are built before the clock starts, so only the world step is timed.
            const auto start = Clock::now();
            world.step(kFrame);
            const double total = std::chrono::duration<double>(Clock::now() - start).count();
            // Rasterising time is taken off before dividing: a 3 ms step with 1 ms of it spent
            // rasterising gives 2 / 16.7, about 0.12.
            if (f >= kWarmup) costs.push_back((total - engine::RasterClock::seconds()) / kFrame);
        }
        return Figures{percentile(costs, 0.5), percentile(costs, 0.99), ui->layoutCount() - layoutsBefore};
    };

    world.stepFrames(3, kFrame); // first layout, label textures, uploads
    const Figures busy = run(true);
    // The busy run ends at phase 29 with all fingers down; without this the provider would repeat
    // those touches during the settling frames.
    touches.clear();
    world.stepFrames(5, kFrame); // fingers gone, tints settled
    const Figures idle = run(false);
    std::printf("ui elements: %d\n", elements);
    std::printf("ui busy frame p50 fraction: %.4f\n", busy.p50);
    std::printf("ui busy frame p99 fraction: %.4f\n", busy.p99);
    std::printf("ui idle frame p50 fraction: %.4f\n", idle.p50);
    std::printf("ui idle frame p99 fraction: %.4f\n", idle.p99);
    std::printf("ui idle layout passes: %llu\n", idle.layouts);
    return 0;
}
