#pragma once
// Textures: pictures in memory, loaded once per path and shared. Loading a picture from a
// file reads only its size (the file's header), which is all that layout needs; the pixels
// are decoded when the picture is first drawn, or ahead of a frame by the render system
// (decode(), on worker threads), and uploaded to the renderer. Once uploaded, the decoded
// pixels are freed: a picture is held once, by the renderer.
//
// A picture may come in smaller copies drawn for lower screen densities: beside
// `sprites/x.png` (the full size), `sprites/x@100.png` is the same art rasterised at 100
// pixels per world unit. The copy drawn is the smallest one that still has at least as many
// pixels per world unit as the screen shows (Texture::screenDensity()), so a picture is
// never magnified by choosing a copy, and a small screen holds smaller pictures. Sizes,
// regions and sprite rectangles are always in pixels of the full-size picture: which copy
// is drawn changes nothing but the pixels. A full-size file that is a PNG's header alone
// (signature, header, end: the browser build ships that where its screen draws a copy) gives
// the size, and the largest copy is then the densest one drawn.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace engine {

struct StripDecode; // a picture being decoded in strips (texture.cpp)

class Texture {
public:
    static constexpr const char* resourceKind = "texture";
    /// load() is safe on any thread (scene loads decode in parallel).
    static constexpr bool concurrentLoad = true;

    /// Largest width and height of a texture loaded from a file, in pixels. A larger picture
    /// is refused before it is decoded (a small file may claim a huge picture).
    static constexpr int maxSize = 4096;

    /// The texture of `<path>.png` under the resource roots, shared with every other user of
    /// the same path; nullptr (logged once per path) when missing, not a picture or larger
    /// than maxSize. A PNG is only opened for its size here; a PNG whose pixels turn out to
    /// be broken is logged once when first decoded and draws nothing. Thread-safe.
    static std::shared_ptr<Texture> load(std::string_view path);
    /// A texture made in code from RGBA pixels (rows top to bottom, 4 bytes per pixel,
    /// `width * height * 4` bytes). Not cached; `name` is what resourcePath() reports.
    static std::shared_ptr<Texture> fromPixels(int width, int height, const std::uint8_t* rgba,
                                               std::string name = {});
    /// A texture of one colour.
    static std::shared_ptr<Texture> solid(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                          std::uint8_t a = 255, std::string name = {});
    /// Takes ownership of an SDL surface of any format (converted to RGBA); nullptr when
    /// the surface is null or cannot be converted.
    static std::shared_ptr<Texture> fromSurface(SDL_Surface* surface, std::string name = {});
    /// Drops every cached path (tests that change the resource roots).
    static void clearCache();

    /// Pixels per world unit at which the screen is drawn, which picks the copy of each
    /// picture that is drawn: the render system sets the main camera's before every frame,
    /// the UI system its canvases' for its pass (and then the camera's again). 0 (the start)
    /// draws every picture at full size. A picture keeps the densest copy it was drawn from
    /// until the screen changes size (newScreen), so one drawn both in the world and on a
    /// canvas is not uploaded again at every pass.
    static void setScreenDensity(float pixelsPerUnit);
    static float screenDensity();
    /// The screen changed size: pictures are chosen afresh at their next draw.
    static void newScreen();
    /// Decodes, on up to `threads` threads at once, every texture of the list that is not
    /// ready (see ready()); returns when all are done. The list is what the pass about to be
    /// drawn uses: each counts as drawn at the current density. Given the renderer they are
    /// drawn with, and it is a software renderer (headless), each picture is decoded straight
    /// into its texture there, so that its pixels never exist twice; otherwise into memory,
    /// uploaded when drawn. Main thread.
    static void decodeAll(const std::vector<Texture*>& textures, unsigned threads, SDL_Renderer* renderer = nullptr,
                          std::uint64_t rendererId = 0);
    /// The threads a frame's pictures are decoded on: the caller's and the shared worker
    /// pool's (the machine's cores, 2 to 8 in all; found once, as every frame asks).
    static unsigned decodeThreads();
    /// Every picture loaded from a file and alive now, for decoding them all at once.
    static std::vector<std::shared_ptr<Texture>> loaded();

    /// What decoding and uploading pictures has cost since the start of the process.
    struct Costs {
        long long decoded = 0;   // pictures decoded
        double decodeMs = 0;     // summed over threads
        long long uploaded = 0;  // uploads
        double uploadMs = 0;
    };
    static Costs costs();

    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    const std::string& resourcePath() const { return path_; }
    /// Size in pixels of the full-size picture (whichever copy is drawn).
    int width() const { return width_; }
    int height() const { return height_; }
    /// The RGBA pixels in memory (owned by the texture). A texture loaded from a file has
    /// them only between decoding and uploading (the renderer then holds its own copy, and
    /// the file is read again if another renderer or another copy is needed): otherwise this
    /// is nullptr.
    SDL_Surface* surface() const { return surface_; }

    /// Pixels per world unit of the full-size picture (its sprite's); the first sprite of
    /// the path sets it. While it is unknown (a texture drawn without a sprite), only the
    /// full size is drawn. Thread-safe.
    void setPixelsPerUnit(float pixelsPerUnit);
    /// The copies on disk: 1 for a picture without smaller copies (and for textures made
    /// in code), index 0 the full size, then smaller and smaller.
    int copies() const { return static_cast<int>(copies_.size()); }
    /// The copy drawn at the current screen density (see the top of this file).
    int chosenCopy() const;
    /// Pixels per world unit of the chosen copy (0 while the texture's own is unknown).
    float chosenDensity() const;
    /// The PNG file of copy `i` (empty for textures made in code).
    const std::string& copyFile(int i) const { return copies_[static_cast<std::size_t>(i)].file; }
    /// The pixels of the chosen copy are decoded or uploaded (or cannot be read): drawing
    /// it decodes nothing. Main thread.
    bool ready() const;
    /// Decodes the chosen copy unless it is in memory already; blocks while another thread
    /// decodes this texture. False when its file cannot be read (logged once). Thread-safe.
    bool decode();

    /// Every pixel is fully opaque (found once when the texture is made): drawn without a
    /// tint's alpha, it needs no blending.
    bool opaque() const { return opaque_; }
    /// Blends the uploaded copy with what is under it (the default) or replaces it; a
    /// no-op when already so or nothing is uploaded (main thread only).
    void setBlended(bool blended);
    /// Samples the uploaded copy smoothly (the default) or from the nearest texel; a no-op
    /// when already so or nothing is uploaded (main thread only).
    void setSmooth(bool smooth);

    /// The uploaded copy for a renderer, created on first use (main thread only).
    /// `rendererId` identifies the renderer's lifetime (see RendererIds). nullptr on failure.
    SDL_Texture* gpuTexture(SDL_Renderer* renderer, std::uint64_t rendererId);
    /// The number of the current upload, unique in the process (0 before the first): an
    /// upload that replaces another gets a new one, whatever address the renderer gives it.
    std::uint64_t gpuSerial() const { return gpuSerial_; }

private:
    struct Copy {
        std::string file;
        int width = 0, height = 0;
    };
    Texture(SDL_Surface* surface, std::string path);
    Texture(std::vector<Copy> copies, std::string path);
    bool decodeLocked(int copy);
    // Decoding straight into a texture of a software renderer: made and locked on the main
    // thread, filled on any, unlocked and taken into use on the main thread.
    bool beginInPlace(SDL_Renderer* renderer, std::uint64_t rendererId);
    void decodeInPlace();
    void finishInPlace();
    // A large picture laid out in strips is decoded in place strip by strip, on several
    // threads at once: the job is set up and finished on the main thread.
    bool stripsInPlace(StripDecode& job);
    void finishStrips(StripDecode& job);
    void reportFailure();
    struct InPlace {
        SDL_Texture* texture = nullptr;
        void* pixels = nullptr;
        int pitch = 0;
        int copy = 0;
        std::uint64_t renderer = 0;
        bool ok = false;
        double ms = 0;
    } inPlace_;
    /// Notes that the picture is drawn (or about to be) at the current density.
    void wantedNow();

    SDL_Surface* surface_;
    int surfaceCopy_ = 0; // which copy surface_ holds
    std::string path_;
    std::string file_; // the PNG behind a loaded texture; empty for textures made in code
    std::vector<Copy> copies_;
    int firstDrawn_ = 0; // the densest copy with pixels: 1 when the full size is its header alone
    std::atomic<float> pixelsPerUnit_{0.0f};
    // The highest density it was drawn at since the screen took its size (main thread).
    float drawnDensity_ = 0.0f;
    unsigned drawnScreen_ = 0;
    std::mutex pixelsMutex_; // surface_, surfaceCopy_, opaque_ and unreadable_ while decoding
    bool unreadable_ = false;
    std::string failure_; // why decoding failed, to be logged on the main thread
    int width_, height_;
    bool png_ = false; // its files are whole PNGs (read by libpng's reader when decoded in place)
    int gpuCopy_ = 0;
    SDL_Texture* gpu_ = nullptr;
    std::uint64_t gpuRenderer_ = 0;
    std::uint64_t gpuSerial_ = 0;
    bool uploadFailed_ = false;
    bool opaque_ = false;
    bool blended_ = true;
    bool smooth_ = true;
};

/// Lifetimes of SDL renderers, so that uploaded textures are never used or freed after
/// their renderer is gone (SDL frees a renderer's textures with it).
class RendererIds {
public:
    /// A new id for a renderer that was just created.
    static std::uint64_t add(SDL_Renderer* renderer);
    /// The renderer is about to be destroyed: textures uploaded to it are forgotten.
    static void remove(std::uint64_t id);
    static bool alive(std::uint64_t id);
    /// Frees the uploads of textures destroyed since the last call (main thread only).
    static void collectGarbage();
};

} // namespace engine
