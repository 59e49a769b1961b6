#pragma once
// The render service: draws the world's cameras and renderers into the display each frame,
// then the GUI pass, then presents; and reads frames back (screenshots, tests).
//
// Frame: beginFrame publishes the display size (Screen); render clears the whole target
// to black (once: not when a camera's background or clearTarget fills it whole) and draws every camera by depth into its viewport (clear flags first, then its
// renderers in sorting order); renderOverlay draws the GUI pass; endFrame presents. The
// drawn frame stays readable (readPixels, saveScreenshot) until the next frame is drawn.
//
// A frame's passes record what they draw (DrawList); endFrame draws the record and presents
// it. A frame nobody reads need not be rasterised: with drawOnlyWhenAsked (headless runs) a
// frame is rasterised only after askToDraw(); the others go through the same steps (sorting,
// every renderer's draw, uploads, the GUI pass) without recording or touching a pixel. On a
// display that keeps its picture (a window), a frame whose record equals that of the picture
// on the screen is not drawn (framesSkipped), unless it is to be read back or the window
// lost its picture; how the record differs from the one shown tells how far the picture
// moved (lastChange), which a resting window's rate follows.
//
// Pictures are decoded by need: before drawing a frame, the render system sets the screen's
// density (the main camera's pixels per world unit, which picks the copy of each picture
// drawn, see Texture) and decodes together, on several threads, the pictures of every
// renderer that is active and enabled and not decoded yet. Pictures of hidden objects (a
// minigame not shown, a closed panel) wait until they are shown; whatever is drawn without
// being listed is decoded when it is drawn. What a frame shows never depends on when a
// picture was decoded.

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/system.h"
#include "engine/render/display.h"
#include "engine/render/draw_list.h"
#include "engine/render/rect.h"
#include "engine/render/screenshot.h"

namespace engine {

class Camera;
class Renderer;
class Texture;
class World;

class RenderSystem : public System {
public:
    /// Draws the world into the display (owned). A null display is logged and nothing is
    /// drawn. Draws the world that is stepping it.
    explicit RenderSystem(std::unique_ptr<Display> display);
    ~RenderSystem() override;

    /// The display, or nullptr.
    Display* display() const { return display_.get(); }

    void beginFrame() override;
    void render() override;
    void renderOverlay() override;
    void endFrame() override;

    /// Queues a GUI-pass draw for this frame (see Gui).
    void queueGui(const Rect& screenRect, std::shared_ptr<Texture> texture, const Color& color, int depth);

    /// Fills the whole target with a colour, ignoring viewports (for camera hooks that
    /// paint bars before the camera draws).
    void clearTarget(const Color& color);

    /// The last drawn frame (empty when nothing was drawn or it cannot be read).
    Screenshot readPixels() const;
    /// Saves the last drawn frame as PNG; false (logged) on failure.
    bool saveScreenshot(const std::filesystem::path& file) const;
    /// Between render() and endFrame() of a frame that is being drawn (services that draw
    /// after the cameras check it).
    bool drawingFrame() const { return drawing_; }
    /// Frames drawn so far (rasterised or not).
    unsigned long long framesDrawn() const { return framesDrawn_; }

    /// On: frames are rasterised only when asked (askToDraw); off (the default): every frame.
    void setDrawOnlyWhenAsked(bool on) { drawOnlyWhenAsked_ = on; }
    /// The next frame drawn is rasterised, whatever the setting, and kept readable after it is
    /// shown (a screenshot or pixel read of it is coming; a window otherwise draws straight to
    /// the screen).
    void askToDraw() { asked_ = true; }
    /// The frame being drawn (between render() and endFrame()) or, after it, the last one
    /// drawn has its pixels.
    bool rasterisingFrame() const { return rasterising_; }
    /// On: the first frame decodes every picture loaded so far, drawn or not (the way of
    /// loading everything at start-up, for comparing with loading by need); off (the default):
    /// only the pictures of active renderers, and the rest when drawn.
    void setDecodeEveryPicture(bool on) { decodeEveryPicture_ = on; }
    /// Frames whose pixels were rasterised so far.
    unsigned long long framesRasterised() const { return framesRasterised_; }
    /// Frames not drawn because the screen showed their picture already (see the top).
    unsigned long long framesSkipped() const { return framesSkipped_; }
    /// How the last frame's picture differs from the one shown before it (on a display that
    /// keeps its picture; unchanged elsewhere).
    const DrawList::Change& lastChange() const { return change_; }
    /// What the frame being drawn records into (between render() and endFrame()); passes
    /// that draw after the cameras draw into it.
    DrawList& drawList() { return list_; }

private:
    /// Clears the target to black unless something filled it whole this frame.
    void clearIfUncleared();
    /// Decodes the pictures this frame will draw (see the top of this file).
    void decodeAhead();

    struct GuiDraw {
        Rect rect;
        std::shared_ptr<Texture> texture;
        Color color;
        int depth;
        std::size_t index; // drawn in the order asked among equal depths
    };
    struct Item {
        Renderer* renderer;
        int layer;
        int order;
        float depth;
    };

    std::unique_ptr<Display> display_;
    std::vector<GuiDraw> gui_;
    std::vector<Camera*> cameras_;
    std::vector<Item> items_, itemsScratch_;
    DrawList list_;  // the frame being drawn
    DrawList shown_; // the frame on the screen
    bool shownOnce_ = false;
    DrawList::Change change_;
    unsigned long long framesDrawn_ = 0;
    unsigned long long framesRasterised_ = 0;
    unsigned long long framesSkipped_ = 0;
    bool drawing_ = false;
    bool drawOnlyWhenAsked_ = false, asked_ = false, rasterising_ = true;
    bool uncleared_ = false;
    bool decodeEveryPicture_ = false;
    std::vector<Texture*> toDecode_;
    mutable bool warnedNotRasterised_ = false, warnedNotKept_ = false;
    bool readBack_ = false; // the frame drawn last was asked for (askToDraw): a window keeps it readable
    bool warnedNoCamera_ = false;
    int tracedW_ = 0, tracedH_ = 0; // the size last reported as "screen.size"
};

/// Saves the frame just drawn in the current world; false (logged) without a render system.
bool saveScreenshot(const std::filesystem::path& file);
/// The frame just drawn in the current world (empty without a render system).
Screenshot readPixels();

} // namespace engine
