// Labels on screen and in the world: where their pixels land, colours and tags, alignment,
// line breaks, the render cache, and a missing font.

#include <gtest/gtest.h>
#include <unistd.h>

#include <SDL.h>

#include <filesystem>
#include <functional>

#include "engine/app/services.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/data/resources.h"
#include "engine/render/camera.h"
#include "engine/render/headless_display.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/text/label.h"
#include "engine/text/register.h"

namespace {

namespace fs = std::filesystem;
using engine::Rgba8;

// Draws labels through the engine's services on a headless 200 by 100 display and judges them by
// the pixels read back, with further checks on text blocks and on the registered fields. The usual
// path is to install a font, add a label, step the world so that a frame is drawn, then ask find
// for the bounding box of the pixels of one colour. The font is copied from the built assets or
// from a system directory into a temporary resource root, and tests that need it skip when neither
// has it. Label changes show only after another step.
std::optional<fs::path> fontFile() {
    for (fs::path p : {fs::path(TB_ASSETS_BUILD_DIR) / "fonts/main.ttf",
                       fs::path("/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf")})
        if (fs::exists(p)) return p;
    return std::nullopt;
}

// Each test gets its own world, display and camera, and a resource root whose fonts directory is
// empty until installFont is called. The missing-font test relies on that empty directory.
class Text : public ::testing::Test {
protected:
    // The camera shows 10 units of height over H pixels, so the view is 20 by 10 units with the
    // world origin at pixel x 100. The expected positions in the tests depend on these sizes.
    static constexpr int W = 200, H = 100;

    void SetUp() override {
        root = fs::temp_directory_path() / ("tb_text_test_" + std::to_string(::getpid()));
        fs::create_directories(root / "fonts");
        previousRoots = engine::Resources::roots();
        engine::Resources::setRoots({root});
        // Cleared after the roots change, so that no font found under the previous roots is used
        // in place of the one in this root.
        engine::Font::clearCache();
        engine::ServiceOptions services;
        services.input = services.physics = services.tweens = services.ui = false;
        services.display = engine::HeadlessDisplay::create(W, H);
        render = engine::addDefaultServices(world, std::move(services)).render;
        auto* cam = world.createObject("Camera");
        cam->setTag("MainCamera");
        cam->transform().setPosition({0, 0, -10});
        cam->addComponent<engine::Camera>()->orthographicSize = 5; // 10 px per unit
    }
    // The world is a member, so it still exists while this runs and is destroyed afterwards.
    void TearDown() override {
        engine::Resources::setRoots(previousRoots);
        engine::Font::clearCache();
        fs::remove_all(root);
    }
    // Call at the start of tests that need the font.
    bool installFont() {
        auto f = fontFile();
        if (!f) return false;
        // Whichever font was found is stored as main.ttf. Overwriting lets the copy succeed when a
        // file is already there.
        fs::copy_file(*f, root / "fonts/main.ttf", fs::copy_options::overwrite_existing);
        return true;
    }
    // The rect is x, y, width and height in screen pixels. Tests may still change the returned
    // label before the first step, and the first picture is then made from the changed values.
    engine::Label* addLabel(std::string text, engine::Rect rect, engine::Color color = {1, 0, 0, 1}) {
        auto* l = world.createObject("Label")->addComponent<engine::Label>();
        l->text = std::move(text);
        l->setRect(rect);
        l->setColor(color);
        l->fontSize = 40;
        return l;
    }
    // The starting values lie outside any screen used here, so the first match sets all four
    // bounds. With no match, min stays huge and max stays -1, which would satisfy checks such as
    // "minX is at least 20", so check count as well.
    struct Extent {
        int count = 0, minX = 1 << 20, maxX = -1, minY = 1 << 20, maxY = -1;
    };
    // Scans the whole frame. Rows count upward from the bottom of the screen, as label rects do,
    // so a larger y is higher up.
    Extent find(const std::function<bool(Rgba8)>& match) {
        engine::Screenshot shot = render->readPixels();
        Extent e;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x)
                if (match(shot.pixel(x, y))) {
                    ++e.count;
                    e.minX = std::min(e.minX, x);
                    e.maxX = std::max(e.maxX, x);
                    e.minY = std::min(e.minY, y);
                    e.maxY = std::max(e.maxY, y);
                }
        return e;
    }
    // Requiring low values in the other channels keeps white and blue backgrounds out. Faint edge
    // pixels of a glyph are not counted either, so an extent can be slightly smaller than the
    // glyphs.
    static bool reddish(Rgba8 p) { return p.r > 150 && p.g < 80 && p.b < 80; }
    static bool greenish(Rgba8 p) { return p.g > 150 && p.r < 80 && p.b < 80; }

    fs::path root;
    std::vector<fs::path> previousRoots;
    engine::World world;
    engine::RenderSystem* render = nullptr;
};

// A macro because GTEST_SKIP returns from the function it stands in: inside a helper it would
// leave only the helper, and the test would go on without a font.
#define NEED_FONT() \
    if (!installFont()) GTEST_SKIP() << "no font file to test with"

TEST_F(Text, LabelDrawsInsideItsRectOverTheScene) {
    NEED_FONT();
    auto* bg = world.createObject("Back")->addComponent<engine::SpriteRenderer>();
    // At 0.1 pixels per unit the 4-pixel texture is 40 units wide, more than the 20 by 10 units in
    // view, so blue fills the screen behind the text.
    bg->setSprite(engine::Sprite::create(engine::Texture::solid(4, 4, 0, 0, 255), {}, {0.5f, 0.5f}, 0.1f)); // 40 units
    auto* l = addLabel("HHHH", {20, 10, 160, 50});
    l->alignment = engine::TextAlignment::Center;
    world.stepFrames(1);
    Extent e = find(reddish);
    EXPECT_GT(e.count, 200);
    EXPECT_GE(e.minX, 20);
    EXPECT_LE(e.maxX, 180);
    EXPECT_GE(e.minY, 10);
    EXPECT_LE(e.maxY, 60);
    // The middle of the rect is 20 + 160 / 2 = 100.
    EXPECT_NEAR((e.minX + e.maxX) / 2.0, 100, 4) << "centred";
    EXPECT_EQ(render->readPixels().pixel(2, 98), (Rgba8{0, 0, 255, 255})) << "the scene shows around it";
}

TEST_F(Text, ColourTagsColourTheirTextAndTheRestTakesTheLabelColour) {
    NEED_FONT();
    addLabel("<color=#00FF00>HH</color> <b>HH</b>", {0, 0, 200, 100});
    world.stepFrames(1);
    // If the tag's colour ran on past its closing tag, no red would be found.
    Extent g = find(greenish), r = find(reddish);
    EXPECT_GT(g.count, 50);
    EXPECT_GT(r.count, 50);
    EXPECT_LT(g.maxX, r.minX) << "green first, then red";
}

// Points outside the picture count as clear, so callers may probe with an offset. Rows are stepped
// by pitch, since a surface can pad them, and byte 3 of each 4-byte pixel is its alpha.
bool opaqueAt(const engine::Texture& t, int x, int y) {
    if (x < 0 || y < 0 || x >= t.width() || y >= t.height()) return false;
    return static_cast<const std::uint8_t*>(t.surface()->pixels)[y * t.surface()->pitch + x * 4 + 3] > 128;
}

TEST_F(Text, BoldTextHasThickerFilledStrokes) {
    NEED_FONT();
    // The app's face is bold already, so bold must be added by us, and filled, not hollow:
    // every pixel of the plain strokes is covered by the bold ones, and there are more.
    engine::TextBlock plain, bold;
    // The blocks are updated directly, with no label or world step, so the two pictures can be
    // compared pixel by pixel.
    engine::TextSettings s;
    s.fontSize = 48; // bold grows the strokes by 2 pixels on each side
    s.text = "Hola";
    auto font = engine::Font::main();
    ASSERT_NE(plain.update(s, font), nullptr);
    s.text = "<b>Hola</b>";
    ASSERT_NE(bold.update(s, font), nullptr);
    const engine::Texture &p = *plain.texture(), &b = *bold.texture();
    EXPECT_GT(b.width(), p.width());
    int plainCount = 0, covered = 0, boldCount = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            if (opaqueAt(p, x, y)) {
                ++plainCount;
                // Bold strokes start 2 pixels further left in their own picture, so the plain
                // pixel at x is found at x + 2 there.
                covered += opaqueAt(b, x + 2, y);
            }
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) boldCount += opaqueAt(b, x, y);
    ASSERT_GT(plainCount, 100);
    // The margin allows for small differences at glyph edges. With 1000 plain pixels, more than
    // 950 must be covered and the bold text must have more than 1200.
    EXPECT_GT(covered, plainCount * 95 / 100);
    EXPECT_GT(boldCount, plainCount * 6 / 5);
}

TEST_F(Text, NoGlyphIsCutByTheEdgesOfItsPicture) {
    NEED_FONT();
    // A bold outline grows every glyph past the face's height: the picture has room for it, so
    // the round ends of "y", "j", "g" and "p" taper off at its bottom edge instead of being cut
    // flat there (and nothing is cut at the top).
    const char* texts[] = {"Tinyband", "<b>Tinyband</b>", "<b>jy</b>\n<b>gÁp</b>"};
    auto font = engine::Font::main();
    for (int size : {48, 150, 190})
        for (const char* text : texts) {
            SCOPED_TRACE(std::string(text) + " at " + std::to_string(size));
            engine::TextBlock block;
            engine::TextSettings s;
            s.fontSize = size;
            s.text = text;
            ASSERT_NE(block.update(s, font), nullptr);
            const engine::Texture& t = *block.texture();
            // Counts the opaque pixels in one row. Rows of a picture count down from its top,
            // unlike the rows of a screenshot.
            const auto ink = [&](int y) {
                int n = 0;
                for (int x = 0; x < t.width(); ++x) n += opaqueAt(t, x, y);
                return n;
            };
            // The bottom row is compared with one a sixteenth of the height above it, and at least
            // 2 rows up: a picture 160 high compares rows 159 and 149. A tapering end has at most
            // half as much ink at the bottom, so 4 against 10 passes and 6 against 10 fails.
            const int step = std::max(2, t.height() / 16);
            EXPECT_EQ(ink(0), 0) << "ink in the top row";
            EXPECT_LE(2 * ink(t.height() - 1), ink(t.height() - 1 - step)) << "a descender cut flat at the bottom";
        }
}

TEST_F(Text, AlignmentPlacesLinesInTheRect) {
    NEED_FONT();
    auto* l = addLabel("Hi", {10, 0, 180, 100});
    l->alignment = engine::TextAlignment::Left;
    world.stepFrames(1);
    Extent left = find(reddish);
    l->alignment = engine::TextAlignment::Right;
    world.stepFrames(1);
    Extent right = find(reddish);
    // The rect spans x 10 to 190. Each side may fall up to 6 pixels short of its edge, which
    // leaves room for the blank margin beside a glyph.
    EXPECT_LE(left.minX, 16);
    EXPECT_GE(right.maxX, 184);
    EXPECT_LE(right.maxX, 190);
    l->verticalAlignment = engine::VerticalAlignment::Top;
    world.stepFrames(1);
    // Since y grows upward, moving the line to the top raises its maxY.
    EXPECT_GT(find(reddish).maxY, right.maxY);
}

TEST_F(Text, LinesBreakAtNewlinesAndAtTheWidth) {
    NEED_FONT();
    auto* l = addLabel("uno dos tres cuatro", {0, 0, 90, 100});
    l->fontSize = 20;
    world.stepFrames(1);
    EXPECT_GT(l->block().lineCount(), 1);
    ASSERT_NE(l->block().texture(), nullptr);
    EXPECT_LE(l->block().texture()->width(), 90);

    // Without wrapping, the same text is wider than 90, which shows that the breaks above came
    // from the width.
    l->wordWrap = false;
    world.stepFrames(1);
    EXPECT_EQ(l->block().lineCount(), 1);
    EXPECT_GT(l->block().texture()->width(), 90);

    l->text = "uno\ndos\n\ntres";
    world.stepFrames(1);
    // The empty line between the two newlines counts, giving uno, dos, an empty line and tres.
    EXPECT_EQ(l->block().lineCount(), 4);
}

TEST_F(Text, RendersAgainOnlyWhenTextColourOrSizeChange) {
    NEED_FONT();
    auto* l = addLabel("Hola", {0, 0, 200, 100});
    world.stepFrames(3);
    // renderCount is a running total, so three frames with one render mean the picture was reused.
    // Each later check expects exactly one more than the last change left.
    EXPECT_EQ(l->block().renderCount(), 1u);
    l->setColor({1, 0, 0, 0.5f}); // alpha only: a tint, no new picture
    world.stepFrames(1);
    EXPECT_EQ(l->block().renderCount(), 1u);
    // Half alpha brings full red down to about 128, inside 100 to 150, over a background with
    // little red.
    Extent faded = find([](Rgba8 p) { return p.r > 100 && p.r < 150; });
    EXPECT_GT(faded.count, 20);
    l->setColor({0, 1, 0, 1});
    world.stepFrames(1);
    EXPECT_EQ(l->block().renderCount(), 2u);
    l->fontSize = 30;
    world.stepFrames(1);
    EXPECT_EQ(l->block().renderCount(), 3u);
    l->text = "Olá";
    world.stepFrames(2);
    EXPECT_EQ(l->block().renderCount(), 4u);
}

TEST_F(Text, PicturesOfHugeTextAreCutToTheLimit) {
    NEED_FONT();
    const int limit = engine::TextBlock::maxPictureSize;
    struct Case {
        const char* what;
        std::string text;
        int fontSize;
    } cases[] = {
        // Once about 2 GiB of pixels, past an int's row offsets.
        {"one long word", std::string(20000, 'W'), 512},
        {"many lines", [] {
             std::string t;
             for (int i = 0; i < 3000; ++i) t += "line\n";
             return t;
         }(), 64},
        {"long text in words", [] {
             std::string t;
             for (int i = 0; i < 20000; ++i) t += "la ";
             return t;
         }(), 36},
        {"right-aligned long word", std::string(5000, 'M'), 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::LogCapture log;
        auto* l = addLabel(c.text, {0, 0, 200, 100});
        // With wrapping off, only newlines break lines, so the "many lines" case grows in height
        // and the others grow in width.
        l->wordWrap = false;
        l->fontSize = c.fontSize;
        if (std::string(c.what).starts_with("right")) l->alignment = engine::TextAlignment::Right;
        // Two frames are needed to tell a message logged once from one logged on each frame.
        world.stepFrames(2);
        ASSERT_NE(l->block().texture(), nullptr);
        EXPECT_LE(l->block().texture()->width(), limit);
        EXPECT_LE(l->block().texture()->height(), limit);
        EXPECT_GT(find(reddish).count, 0) << "what fits still shows";
        EXPECT_EQ(log.errors("text:"), 1u) << "one message, not one a frame";
        // The label is removed and a frame stepped, so that the red pixels of the next case come
        // from its own label.
        world.destroy(&l->gameObject());
        world.stepFrames(1);
    }
    // A file cannot ask for a font size beyond the font's limit.
    engine::registerTextTypes();
    // The limit is enforced by the registered field's setter, which works on a label that belongs
    // to no object. Code that assigns fontSize directly does not pass through it.
    const engine::FieldInfo* size = engine::TypeRegistry::instance().find("Label")->field("fontSize");
    engine::Label probe;
    std::string error;
    EXPECT_FALSE(size->set(probe, engine::Value(100000), error));
    EXPECT_EQ(error, "100000 is not in 1..512");
}

// A width far beyond an int (set in code) wraps as a very wide label, with no conversion
// that overflows; a file cannot give one.
TEST_F(Text, AWidthBeyondAnIntWrapsAsAVeryWideLabel) {
    NEED_FONT();
    // 3.4e38 is close to the largest float and still finite, far above what an int holds. All
    // three words fit, so there is one line.
    auto* l = addLabel("uno dos tres", {0, 0, 3.4e38f, 100});
    world.stepFrames(1);
    EXPECT_EQ(l->block().lineCount(), 1);
    engine::registerTextTypes();
    const engine::FieldInfo* size = engine::TypeRegistry::instance().find("Label")->field("screenSize");
    engine::Label probe;
    std::string error;
    // The message names only the component out of range, the width, and not the valid 50. The call
    // below shows that an ordinary size is accepted.
    EXPECT_FALSE(size->set(probe, engine::Value(glm::vec2(3.4e38f, 50)), error));
    EXPECT_EQ(error, "3.4e+38 is not in 0..100000");
    EXPECT_TRUE(size->set(probe, engine::Value(glm::vec2(600, 40)), error)) << error;
}

TEST_F(Text, MissingFontIsLoggedOnceAndNothingIsDrawn) {
    engine::LogCapture log;
    auto* l = addLabel("Hola", {0, 0, 200, 100});
    auto* w = world.createObject("World")->addComponent<engine::WorldLabel>();
    w->text = "Hola";
    world.stepFrames(3);
    EXPECT_EQ(find(reddish).count, 0);
    // Two labels over three frames share one message, so the failure is remembered for the font,
    // not for each component.
    EXPECT_EQ(log.errors("fonts/main"), 1u);
    EXPECT_EQ(l->block().texture(), nullptr);
    EXPECT_EQ(w->worldBounds().size(), glm::vec3(0));
}

TEST_F(Text, WorldLabelIsPlacedByItsTransformAndSortedWithSprites) {
    NEED_FONT();
    auto* sprite = world.createObject("Sprite")->addComponent<engine::SpriteRenderer>();
    // 100 pixels at 10 per unit make 10 units, so the sprite covers x 50 to 150 on screen,
    // including the place where the title starts.
    sprite->setSprite(engine::Sprite::create(engine::Texture::solid(100, 100, 255, 255, 255), {}, {0.5f, 0.5f}, 10));
    sprite->sortingOrder = 1; // 10 x 10 units: the whole screen height, white
    auto* o = world.createObject("Title");
    // World x -5 falls on pixel 100 - 5 * 10 = 50. With left alignment the text starts there and
    // runs to the right.
    o->transform().setPosition({-5, 0, 0});
    auto* w = o->addComponent<engine::WorldLabel>();
    w->text = "HH";
    w->fontSize = 30;
    w->setColor({1, 0, 0, 1});
    w->pixelsPerUnit = 10; // drawn at 1:1 on this 10 px-per-unit camera
    w->alignment = engine::TextAlignment::Left;

    world.stepFrames(1);
    // The label has not been given a sorting order yet and must be hidden by the sprite's 1.
    // Raising it to 2 brings it in front.
    EXPECT_EQ(find(reddish).count, 0) << "below the sprite";
    w->sortingOrder = 2;
    world.stepFrames(1);
    Extent e = find(reddish);
    EXPECT_GT(e.count, 100);
    EXPECT_GE(e.minX, 50) << "starts at the object's position (screen x 50)";
    EXPECT_LT(e.minX, 58);
    EXPECT_NEAR((e.minY + e.maxY) / 2.0, 50, 6) << "centred vertically on it";

    engine::Bounds b = w->worldBounds();
    EXPECT_FLOAT_EQ(b.min().x, -5);
    // The bounds come from the picture: one 60 pixels wide would be 60 / 10 = 6 units.
    EXPECT_NEAR(b.size().x, w->block().texture()->width() / 10.0f, 1e-4);
}

TEST(TextTypes, AreRegisteredWithTheirFields) {
    // Other tests in this program register the same types, so registration has to tolerate being
    // repeated.
    engine::registerTextTypes();
    auto& reg = engine::TypeRegistry::instance();
    const engine::TypeInfo* label = reg.find("Label");
    ASSERT_NE(label, nullptr);
    for (const char* f : {"text", "color", "fontSize", "alignment", "verticalAlignment", "wordWrap",
                          "screenPosition", "screenSize", "guiDepth", "font", "enabled"})
        EXPECT_NE(label->field(f), nullptr) << f;
    const engine::TypeInfo* world = reg.find("WorldLabel");
    ASSERT_NE(world, nullptr);
    // Being a Renderer is checked through the registry's type information, not through the C++
    // class.
    EXPECT_TRUE(world->is("Renderer"));
    for (const char* f : {"text", "color", "fontSize", "alignment", "wrapWidth", "pixelsPerUnit", "font",
                          "sortingLayerName", "sortingOrder", "enabled"})
        EXPECT_NE(world->field(f), nullptr) << f;
    EXPECT_EQ(label->field("font")->refType, "font");
}

} // namespace
