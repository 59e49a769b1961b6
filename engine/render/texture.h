#pragma once
// Textures: pictures in memory, loaded once per path and shared. The pixels are kept on
// the CPU side (RGBA, 8 bits per channel) and uploaded to a renderer on first use, so a
// texture can be loaded before any display exists (scene files, background loads) and
// survives a change of display.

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

class Texture {
public:
    static constexpr const char* resourceKind = "texture";
    /// load() is safe on any thread (scene loads decode in parallel).
    static constexpr bool concurrentLoad = true;

    /// Largest width and height of a texture loaded from a file, in pixels. A larger picture
    /// is refused before it is decoded (a small file may claim a huge picture).
    static constexpr int maxSize = 4096;

    /// The texture of `<path>.png` under the resource roots, shared with every other user of
    /// the same path; nullptr (logged once per path) when missing, unreadable or larger than
    /// maxSize. Thread-safe.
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

    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    const std::string& resourcePath() const { return path_; }
    /// Size in pixels.
    int width() const { return width_; }
    int height() const { return height_; }
    /// The RGBA pixels in memory (owned by the texture). A texture loaded from a file lets
    /// its pixels go once they are uploaded (the renderer holds its own copy) and reads the
    /// file again if another renderer needs them: then this is nullptr.
    SDL_Surface* surface() const { return surface_; }

    /// Every pixel is fully opaque (found once when the texture is made): drawn without a
    /// tint's alpha, it needs no blending.
    bool opaque() const { return opaque_; }
    /// Blends the uploaded copy with what is under it (the default) or replaces it; a
    /// no-op when already so or nothing is uploaded (main thread only).
    void setBlended(bool blended);

    /// The uploaded copy for a renderer, created on first use (main thread only).
    /// `rendererId` identifies the renderer's lifetime (see RendererIds). nullptr on failure.
    SDL_Texture* gpuTexture(SDL_Renderer* renderer, std::uint64_t rendererId);

private:
    Texture(SDL_Surface* surface, std::string path);

    SDL_Surface* surface_;
    std::string path_;
    std::string file_; // the PNG behind a loaded texture; empty for textures made in code
    int width_, height_;
    SDL_Texture* gpu_ = nullptr;
    std::uint64_t gpuRenderer_ = 0;
    bool uploadFailed_ = false;
    bool opaque_ = false;
    bool blended_ = true;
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
