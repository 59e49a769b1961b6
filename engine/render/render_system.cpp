#include "engine/render/render_system.h"

#include "engine/render/render_lists.h"

#include "engine/render/raster_clock.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/startup_clock.h"
#include "engine/core/trace.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/gui.h"
#include "engine/render/render_context.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace engine {
namespace {

SDL_Rect targetRect(const Rect& r, int targetH) {
    // Round the edges, not the size, so neighbouring viewports share their border pixel.
    const int x0 = static_cast<int>(std::lround(r.x)), x1 = static_cast<int>(std::lround(r.xMax()));
    const int y0 = static_cast<int>(std::lround(r.y)), y1 = static_cast<int>(std::lround(r.yMax()));
    return {x0, targetH - y1, x1 - x0, y1 - y0};
}

// A stable merge sort through `scratch`, which keeps its room from frame to frame (the
// library's stable sort takes a buffer of its own at every call): sorted runs of 16 by
// insertion, then merged pairwise. Equal items keep their order, and a comparison that is
// not a strict order (a NaN depth) still only reorders, never reads outside the list.
template <class T, class Less>
void stableSort(std::vector<T>& items, std::vector<T>& scratch, Less less) {
    const std::size_t n = items.size(), run = 16;
    for (std::size_t start = 0; start < n; start += run) {
        const std::size_t end = std::min(n, start + run);
        for (std::size_t i = start + 1; i < end; ++i)
            for (std::size_t j = i; j > start && less(items[j], items[j - 1]); --j) std::swap(items[j], items[j - 1]);
    }
    // A list that fits in one run is already sorted, so the scratch list is not needed.
    if (n <= run) return;
    scratch.resize(n);
    // With 40 items the runs are 0-16, 16-32 and 32-40; width 16 merges them into 0-32 and 32-40,
    // and width 32 into the whole list.
    for (std::size_t width = run; width < n; width *= 2) {
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            // The clamps let a last run without a partner pass through: mid and hi both become n,
            // and the merge just moves it across.
            const std::size_t mid = std::min(n, lo + width), hi = std::min(n, lo + 2 * width);
            std::merge(std::make_move_iterator(items.begin() + lo), std::make_move_iterator(items.begin() + mid),
                       std::make_move_iterator(items.begin() + mid), std::make_move_iterator(items.begin() + hi),
                       scratch.begin() + lo, less);
        }
        // The merged pass sits in scratch; swapping makes it the input of the next pass, and after
        // the last one leaves the result in items without copying back.
        items.swap(scratch);
    }
}

} // namespace

RenderSystem::RenderSystem(std::unique_ptr<Display> display) : display_(std::move(display)) {
    if (!display_) Log::error("render: no display; nothing will be drawn");
}

RenderSystem::~RenderSystem() = default;

void RenderSystem::beginFrame() {
    if (!display_) return;
    display_->beginFrame();
    RendererIds::collectGarbage();
}

void RenderSystem::clearIfUncleared() {
    if (!uncleared_) return;
    uncleared_ = false;
    if (!display_ || !display_->renderer()) return;
    list_.clearTarget(SDL_Color{0, 0, 0, 255});
}

void RenderSystem::clearTarget(const Color& color) {
    if (!display_ || !display_->renderer()) return;
    uncleared_ = false; // filled whole: this is the frame's clear
    SDL_Rect clip;
    const bool clipped = list_.clip(clip);
    list_.setClip(nullptr);
    RenderContext context(list_, display_->renderer(), display_->rendererId(), display_->width(), display_->height());
    context.fillScreenRect({0, 0, static_cast<float>(display_->width()), static_cast<float>(display_->height())}, color);
    if (clipped) list_.setClip(&clip);
}

void RenderSystem::render() {
    gui_.clear();
    World* world = World::currentOrNull();
    if (!display_ || !display_->renderer() || !world) {
        return;
    }
    SDL_Renderer* sdl = display_->renderer();
    const int w = display_->width(), h = display_->height();
    // Cameras map through Screen; keep it equal to what is actually drawn.
    if (Screen::width() != w || Screen::height() != h) Screen::setSize(w, h);
    if (w != tracedW_ || h != tracedH_) {
        tracedW_ = w;
        tracedH_ = h;
        Texture::newScreen();
        if (Trace::enabled()) Trace::emit("screen.size", {{"width", w}, {"height", h}});
    }

    RasterClock::reset();
    rasterising_ = !drawOnlyWhenAsked_ || asked_;
    readBack_ = asked_;
    asked_ = false;
    list_.begin(rasterising_);
    drawing_ = true;
    // The target is cleared to black once, by the first thing that fills it whole (a hook's
    // clearTarget, the first camera's background over the whole target) or else just before
    // the first draw: one clear per frame at most.
    uncleared_ = true;
    struct ClearAtEnd {
        RenderSystem& self;
        ~ClearAtEnd() { self.clearIfUncleared(); }
    } clearAtEnd{*this};

    RenderLists* lists = world->findService<RenderLists>();
    if (!lists) {
        if (world->firstTime("render: no render lists"))
            Log::error("render: {}; nothing is drawn", World::missingService(typeid(RenderLists)));
        return;
    }
    Camera::camerasByDepth(*world, cameras_);
    if (cameras_.empty()) {
        // A world with no objects yet (the start scene waits for its resources) has nothing
        // to draw and nothing missing.
        if (!warnedNoCamera_ && !world->objects().empty()) {
            Log::error("render: no enabled camera in the scene; the screen stays black");
            warnedNoCamera_ = true;
        }
        return;
    }
    warnedNoCamera_ = false;
    Camera* densityCamera = Camera::main();
    if (!densityCamera || !densityCamera->alive() || !densityCamera->isActiveAndEnabled()) densityCamera = cameras_.front();
    Texture::setScreenDensity(densityCamera->pixelsPerUnit());

    // One sorted list for every camera; each camera skips the layers it does not draw.
    items_.clear();
    for (Renderer* r : lists->renderers()) {
        if (!r->alive() || !r->isActiveAndEnabled()) continue;
        items_.push_back({r, r->sortingLayerIndex(), r->sortingOrder, r->transform().position().z});
    }
    // A frame nobody reads still decodes its pictures (they are ready, at the density they
    // are drawn, when a frame is read), but places nothing: what it would record is dropped.
    if (!rasterising_) {
        decodeAhead();
        return;
    }
    stableSort(items_, itemsScratch_, [](const Item& a, const Item& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        return a.depth > b.depth; // further from a camera looking along +z first
    });

    decodeAhead();

    RenderContext context(list_, sdl, display_->rendererId(), w, h);
    for (Camera* camera : cameras_) {
        if (!camera->alive() || !camera->isActiveAndEnabled()) continue;
        camera->beforeRender.invoke(*camera);
        const Rect pixels = camera->pixelRect();
        SDL_Rect clip = targetRect(pixels, h);
        SDL_Rect whole{0, 0, w, h}, visible;
        if (!SDL_IntersectRect(&clip, &whole, &visible)) continue;
        const bool fillsWhole = camera->clearFlags == CameraClearFlags::SolidColor && SDL_RectEquals(&visible, &whole);
        if (fillsWhole) uncleared_ = false;
        clearIfUncleared();
        list_.setClip(&visible);
        if (camera->clearFlags == CameraClearFlags::SolidColor)
            context.fillScreenRect({0, 0, static_cast<float>(w), static_cast<float>(h)}, camera->backgroundColor);
        context.setCamera(camera);
        for (const Item& item : items_) {
            Renderer* r = item.renderer;
            if (!r->alive() || !r->isActiveAndEnabled() || !camera->drawsLayer(r->gameObject().layer())) continue;
            world->guarded(r, "draw", [r, &context] { r->draw(context); });
        }
    }
    list_.setClip(nullptr);
}

void RenderSystem::decodeAhead() {
    toDecode_.clear();
    // Shares ownership of the textures until decodeAll returns, because the decode list holds only
    // bare pointers.
    std::vector<std::shared_ptr<Texture>> everything;
    if (decodeEveryPicture_) {
        // Lowered at once, so the full decode happens for one frame per request.
        decodeEveryPicture_ = false;
        everything = Texture::loaded();
        for (const auto& t : everything) toDecode_.push_back(t.get());
    }
    for (const Item& item : items_) item.renderer->listTextures(toDecode_);
    const bool any = !toDecode_.empty();
    Texture::decodeAll(toDecode_, Texture::decodeThreads(), display_->renderer(), display_->rendererId());
    toDecode_.clear();
    // The count rises in endFrame, so it is still 0 throughout the first frame.
    if (any && framesDrawn_ == 0) StartupClock::mark("first frame: its pictures decoded ahead");
}

void RenderSystem::queueGui(const Rect& screenRect, std::shared_ptr<Texture> texture, const Color& color, int depth) {
    if (!texture) return;
    // The queue's size before the push serves as the draw's index, and so records the order of
    // asking.
    gui_.push_back({screenRect, std::move(texture), color, depth, gui_.size()});
}

void RenderSystem::renderOverlay() {
    if (!display_ || !display_->renderer() || !drawing_ || !rasterising_) {
        gui_.clear();
        return;
    }
    // Higher depths first, so the lowest depth ends up on top.
    std::sort(gui_.begin(), gui_.end(), [](const GuiDraw& a, const GuiDraw& b) {
        return a.depth != b.depth ? a.depth > b.depth : a.index < b.index;
    });
    RenderContext context(list_, display_->renderer(), display_->rendererId(), display_->width(), display_->height());
    list_.setClip(nullptr);
    for (const GuiDraw& d : gui_) context.drawScreenTexture(*d.texture, d.rect, d.color);
    gui_.clear();
}

void RenderSystem::endFrame() {
    if (!display_ || !drawing_) return;
    drawing_ = false;
    ++framesDrawn_;
    if (!rasterising_) return;
    // A screen that keeps its picture is not drawn again to show the same one.
    if (display_->keepsShownPicture()) {
        const bool lost = display_->takePictureLost();
        change_ = shownOnce_ ? list_.changeSince(shown_) : DrawList::Change{true, false, 0.0f, 0.0f};
        if (!change_.changed && !lost && !readBack_) {
            ++framesSkipped_;
            return;
        }
    }
    {
        RasterClock::Scope raster;
        display_->beginDraw(readBack_);
        list_.replay(display_->renderer());
        display_->present();
    }
    ++framesRasterised_;
    shown_.swap(list_);
    shownOnce_ = true;
}

Screenshot RenderSystem::readPixels() const {
    Screenshot s;
    if (!display_ || framesDrawn_ == 0) return s;
    if (!rasterising_) {
        if (!warnedNotRasterised_)
            Log::error("render: frame {} was not rasterised (ask for it before it is drawn: askToDraw)", framesDrawn_);
        warnedNotRasterised_ = true;
        return s;
    }
    // A window frame not asked for is not read, even where the window's last read-back
    // picture still holds the same pixels (a frame not drawn since).
    if (!display_->headless() && !readBack_) {
        if (!warnedNotKept_)
            Log::error("render: frame {} was drawn straight to the window and cannot be read (ask for it before it "
                       "is drawn: askToDraw)",
                       framesDrawn_);
        warnedNotKept_ = true;
        return s;
    }
    display_->readPixels(s);
    return s;
}

bool RenderSystem::saveScreenshot(const std::filesystem::path& file) const {
    Screenshot s = readPixels();
    if (s.empty()) {
        Log::error("render: no drawn frame to save as {}", file.string());
        return false;
    }
    return s.savePng(file);
}

namespace {
// The static calls below read the current world's (none without a world or its services).
RenderSystem* currentRenderSystem() {
    World* w = World::currentOrNull();
    return w ? w->findService<RenderSystem>() : nullptr;
}
RenderLists* currentLists() {
    World* w = World::currentOrNull();
    return w ? w->findService<RenderLists>() : nullptr;
}
} // namespace

bool saveScreenshot(const std::filesystem::path& file) {
    if (RenderSystem* r = currentRenderSystem()) return r->saveScreenshot(file);
    Log::error("render: no render system to take a screenshot {} with", file.string());
    return false;
}

Screenshot readPixels() {
    RenderSystem* r = currentRenderSystem();
    return r ? r->readPixels() : Screenshot{};
}

// Gui --------------------------------------------------------------------------------------

void Gui::drawTexture(const Rect& screenRect, const std::shared_ptr<Texture>& texture, const Color& color, int depth) {
    if (RenderSystem* r = currentRenderSystem()) r->queueGui(screenRect, texture, color, depth);
}

void Gui::drawTexture(const Rect& screenRect, const std::shared_ptr<Texture>& texture) {
    // Colour and depth are taken at the moment of the call; a later setColor or setDepth leaves
    // draws already queued unchanged.
    drawTexture(screenRect, texture, color(), depth());
}

// The current colour and depth are the world's (its RenderLists).
Color Gui::color() {
    const RenderLists* lists = currentLists();
    return lists ? lists->guiColor : Color::white();
}
void Gui::setColor(const Color& color) {
    if (RenderLists* lists = currentLists()) lists->guiColor = color;
}
int Gui::depth() {
    const RenderLists* lists = currentLists();
    return lists ? lists->guiDepth : 0;
}
void Gui::setDepth(int depth) {
    if (RenderLists* lists = currentLists()) lists->guiDepth = depth;
}

} // namespace engine
