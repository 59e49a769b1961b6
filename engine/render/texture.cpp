#include "engine/render/texture.h"

#include <SDL.h>

#include <cmath>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/worker_pool.h"
#include "engine/data/resource_cache.h"
#include "engine/data/resources.h"
#include "engine/render/png_reader.h"
#include "engine/render/png_strips.h"

namespace engine {
namespace {

ResourceCache<Texture>& cache() {
    static ResourceCache<Texture> c;
    return c;
}

struct Renderers {
    std::mutex mutex;
    std::uint64_t next = 1;
    std::unordered_map<std::uint64_t, SDL_Renderer*> live;
    // Uploads of textures that died; freed on the main thread at the next frame.
    std::vector<std::pair<std::uint64_t, SDL_Texture*>> garbage;
};
Renderers& renderers() {
    static Renderers r;
    return r;
}

// An upload that is replaced (another copy, a renderer gone) is freed at the next frame with
// the garbage, not at once: the frame being drawn may still name it (DrawList).
void retireUpload(std::uint64_t renderer, SDL_Texture* upload) {
    auto& r = renderers();
    std::lock_guard lock(r.mutex);
    // An upload to a renderer that is gone was freed with it.
    if (r.live.count(renderer)) r.garbage.emplace_back(renderer, upload);
}

// Each upload's own number (Texture::gpuSerial). Main thread.
std::uint64_t nextUploadSerial() {
    static std::uint64_t serial = 0;
    return ++serial;
}

SDL_Surface* toRgba(SDL_Surface* s) {
    if (!s) return nullptr;
    if (s->format->format == SDL_PIXELFORMAT_RGBA32) return s;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    return converted;
}

bool withinLimit(int w, int h) { return w > 0 && h > 0 && w <= Texture::maxSize && h <= Texture::maxSize; }

// Width and height from a PNG's header; false when the file is not a PNG (the decoder
// then says what it is).
// Both read with plain file calls: a stream's buffer would be allocated for every picture
// looked at, and a scene looks at each of its pictures and their smaller copies.
bool readAt(const std::filesystem::path& file, void* into, std::size_t n, bool fromEnd, std::int64_t* size = nullptr) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = false;
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        if (size) *size = st.st_size;
        const off_t at = fromEnd ? st.st_size - static_cast<off_t>(n) : 0;
        auto* p = static_cast<char*>(into);
        std::size_t got = 0;
        while (at >= 0 && got < n) {
            const ssize_t r = ::pread(fd, p + got, n - got, at + static_cast<off_t>(got));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            got += static_cast<std::size_t>(r);
        }
        ok = got == n;
    }
    ::close(fd);
    return ok;
}

bool pngSize(const std::filesystem::path& file, int& w, int& h) {
    unsigned char head[24] = {};
    if (!readAt(file, head, sizeof head, false)) return false;
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (std::memcmp(head, signature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) return false;
    auto be32 = [&](int at) {
        return (std::uint32_t{head[at]} << 24) | (std::uint32_t{head[at + 1]} << 16) | (std::uint32_t{head[at + 2]} << 8) |
               std::uint32_t{head[at + 3]};
    };
    const std::uint32_t pw = be32(16), ph = be32(20);
    w = pw > 1u << 30 ? 1 << 30 : static_cast<int>(pw);
    h = ph > 1u << 30 ? 1 << 30 : static_cast<int>(ph);
    return true;
}

// A PNG of the given size decoded into a new RGBA surface; nullptr with libpng's reason (or
// a changed size) in `error`. libpng's messages come back here, never to the terminal.
SDL_Surface* decodePng(const std::string& file, int w, int h, std::string& error) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        error = SDL_GetError();
        return nullptr;
    }
    error = png_reader::readRgba(file, w, h, s->pixels, s->pitch);
    if (error.empty()) return s;
    SDL_FreeSurface(s);
    return nullptr;
}

std::atomic<float>& density() {
    static std::atomic<float> d{0.0f};
    return d;
}
std::atomic<unsigned>& screenGeneration() {
    static std::atomic<unsigned> g{1};
    return g;
}

struct CostCounter {
    std::mutex mutex;
    Texture::Costs costs;
};
CostCounter& costCounter() {
    static CostCounter c;
    return c;
}

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Whether the file ends with a PNG's closing chunk: a picture cut short (a copy that did
// not finish) is then refused at load, as it was when pictures were decoded at load.
bool pngEnds(const std::filesystem::path& file, bool* headerOnly = nullptr) {
    char tail[12] = {};
    std::int64_t size = 0;
    if (!readAt(file, tail, sizeof tail, true, &size) || size < 12 + 33) return false;
    const bool ends = std::memcmp(tail + 4, "IEND", 4) == 0;
    // The signature, the header and the end, with no pixels between: a picture's size alone.
    if (headerOnly) *headerOnly = ends && size == 8 + 25 + 12;
    return ends;
}

// The smaller copies of a picture: `<stem>@<digits>.png` beside it, with the full size's
// shape (each side within a pixel of the full size's times the copy's scale) and smaller.
// Largest first.
template <class Copy>
std::vector<Copy> smallerCopies(const std::filesystem::path& full, int w, int h) {
    std::vector<Copy> out;
    const std::string prefix = full.stem().string() + "@";
    // The folder is read entry by entry with the plain directory calls: only names that look
    // like a copy become paths (a folder of pictures is read once for each picture loaded).
    const std::filesystem::path folder = full.parent_path();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return out;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name.size() < prefix.size() + 5 || !name.starts_with(prefix) || !name.ends_with(".png")) continue;
        std::string_view digits(name);
        digits.remove_prefix(prefix.size());
        digits.remove_suffix(4);
        if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const std::filesystem::path file = folder / name;
        std::error_code regular;
        if (!std::filesystem::is_regular_file(file, regular)) continue;
        int cw = 0, ch = 0;
        if (!pngSize(file, cw, ch) || cw <= 0 || ch <= 0 || cw >= w) continue;
        if (!pngEnds(file)) {
            Log::error("render: {} is cut short; not used", file.string());
            continue;
        }
        const double scale = static_cast<double>(cw) / w;
        if (std::abs(scale * h - ch) > 1.0) {
            Log::error("render: {} is {}x{}, not the shape of the {}x{} picture beside it; not used", file.string(),
                       cw, ch, w, h);
            continue;
        }
        out.push_back({file.string(), cw, ch});
    }
    ::closedir(dir);
    std::sort(out.begin(), out.end(), [](const Copy& a, const Copy& b) { return a.width > b.width; });
    return out;
}


} // namespace

namespace {

// Whether every pixel of RGBA32 rows (`pitch` bytes apart) is fully opaque.
bool allOpaque(const void* pixels, int w, int h, int pitch) {
    for (int y = 0; y < h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(pixels) + static_cast<std::size_t>(y) * pitch;
        for (int x = 0; x < w; ++x)
            if (row[x * 4 + 3] != 255) return false; // alpha is the fourth byte
    }
    return true;
}

bool allOpaque(const SDL_Surface* s) { return s && s->pixels && allOpaque(s->pixels, s->w, s->h, s->pitch); }

} // namespace

Texture::Texture(SDL_Surface* surface, std::string path)
    : surface_(surface), path_(std::move(path)), copies_{Copy{{}, surface->w, surface->h}}, width_(surface->w),
      height_(surface->h), opaque_(allOpaque(surface)) {}

Texture::Texture(std::vector<Copy> copies, std::string path)
    : surface_(nullptr), path_(std::move(path)), file_(copies.front().file), copies_(std::move(copies)),
      width_(copies_.front().width), height_(copies_.front().height), png_(true) {}

void Texture::setScreenDensity(float pixelsPerUnit) {
    density().store(pixelsPerUnit > 0 && std::isfinite(pixelsPerUnit) ? pixelsPerUnit : 0.0f);
}
float Texture::screenDensity() { return density().load(); }
void Texture::newScreen() { ++screenGeneration(); }

void Texture::setPixelsPerUnit(float pixelsPerUnit) {
    if (!(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit)) return;
    float unknown = 0.0f;
    pixelsPerUnit_.compare_exchange_strong(unknown, pixelsPerUnit);
}

int Texture::chosenCopy() const {
    const float ppu = pixelsPerUnit_.load();
    float screen = density().load();
    if (drawnScreen_ == screenGeneration().load()) screen = std::max(screen, drawnDensity_);
    if (copies_.size() < 2 || ppu <= 0 || screen <= 0) return firstDrawn_;
    // A copy within 2 % of the screen's density counts as enough (its size was rounded to
    // whole pixels).
    int chosen = firstDrawn_;
    for (std::size_t i = static_cast<std::size_t>(firstDrawn_) + 1; i < copies_.size(); ++i)
        if (ppu * static_cast<float>(copies_[i].width) / static_cast<float>(width_) >= screen * 0.98f)
            chosen = static_cast<int>(i);
    return chosen;
}

float Texture::chosenDensity() const {
    const float ppu = pixelsPerUnit_.load();
    return ppu * static_cast<float>(copies_[static_cast<std::size_t>(chosenCopy())].width) / static_cast<float>(width_);
}

void Texture::wantedNow() {
    if (file_.empty()) return;
    const unsigned screen = screenGeneration().load();
    if (drawnScreen_ != screen) drawnDensity_ = 0.0f;
    drawnScreen_ = screen;
    drawnDensity_ = std::max(drawnDensity_, density().load());
}

bool Texture::ready() const {
    // A picture that cannot be read or uploaded is not decoded ahead again every frame.
    if (file_.empty() || unreadable_ || uploadFailed_) return true;
    const int want = chosenCopy();
    return (gpu_ && gpuCopy_ == want) || (surface_ && surfaceCopy_ == want);
}

bool Texture::decode() {
    if (file_.empty()) return surface_ != nullptr;
    std::lock_guard lock(pixelsMutex_);
    return decodeLocked(chosenCopy());
}

bool Texture::decodeLocked(int copy) {
    if (unreadable_) return false;
    if (surface_ && surfaceCopy_ == copy) return true;
    SDL_FreeSurface(surface_);
    surface_ = nullptr;
    const Copy& c = copies_[static_cast<std::size_t>(copy)];
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    SDL_Surface* s = decodePng(c.file, c.width, c.height, error);
    const double ms = msSince(start);
    if (!s) {
        failure_ = fmt::format("render: cannot read texture \"{}\" ({}): {}; not drawn", path_, c.file, error);
        unreadable_ = true;
        return false;
    }
    {
        auto& counter = costCounter();
        std::lock_guard lock(counter.mutex);
        ++counter.costs.decoded;
        counter.costs.decodeMs += ms;
    }
    surface_ = s;
    surfaceCopy_ = copy;
    opaque_ = allOpaque(s);
    return true;
}

namespace {

// The software renderer keeps a texture's pixels in memory that can be written directly.
bool isSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

} // namespace

bool Texture::beginInPlace(SDL_Renderer* renderer, std::uint64_t rendererId) {
    if (!png_ || unreadable_ || uploadFailed_ || inPlace_.texture) return false;
    const int want = chosenCopy();
    if (surface_ && surfaceCopy_ == want) return false; // decoded already: uploaded as it is
    const Copy& c = copies_[static_cast<std::size_t>(want)];
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, c.width, c.height);
    if (!t) return false;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) {
        SDL_DestroyTexture(t);
        return false;
    }
    inPlace_ = InPlace{t, pixels, pitch, want, rendererId, false, 0};
    return true;
}

void Texture::decodeInPlace() {
    const Copy& c = copies_[static_cast<std::size_t>(inPlace_.copy)];
    const auto start = std::chrono::steady_clock::now();
    const std::string error = png_reader::readRgba(c.file, c.width, c.height, inPlace_.pixels, inPlace_.pitch);
    inPlace_.ms = msSince(start);
    if (!error.empty()) {
        std::lock_guard lock(pixelsMutex_);
        failure_ = fmt::format("render: cannot read texture \"{}\" ({}): {}; not drawn", path_, c.file, error);
        unreadable_ = true;
        return;
    }
    const bool opaque = allOpaque(inPlace_.pixels, c.width, c.height, inPlace_.pitch);
    std::lock_guard lock(pixelsMutex_);
    opaque_ = opaque;
    inPlace_.ok = true;
}

void Texture::finishInPlace() {
    if (!inPlace_.texture) return;
    SDL_UnlockTexture(inPlace_.texture);
    if (!inPlace_.ok) {
        SDL_DestroyTexture(inPlace_.texture);
        inPlace_ = {};
        return;
    }
    if (gpu_) retireUpload(gpuRenderer_, gpu_);
    gpu_ = inPlace_.texture;
    gpuSerial_ = nextUploadSerial();
    gpuRenderer_ = inPlace_.renderer;
    gpuCopy_ = inPlace_.copy;
    SDL_SetTextureBlendMode(gpu_, SDL_BLENDMODE_BLEND);
    blended_ = true;
    SDL_SetTextureScaleMode(gpu_, SDL_ScaleModeLinear);
    smooth_ = true;
    {
        auto& counter = costCounter();
        std::lock_guard lock(counter.mutex);
        ++counter.costs.decoded;
        counter.costs.decodeMs += inPlace_.ms;
        ++counter.costs.uploaded;
    }
    inPlace_ = {};
}

// A large picture decoded in place in strips: each strip is a job of its own.
struct StripDecode {
    png_strips::Layout layout;
    int fd = -1;
    std::vector<char> opaque;
    std::vector<std::string> errors;
    std::vector<double> ms;
};

bool Texture::stripsInPlace(StripDecode& job) {
    const Copy& c = copies_[static_cast<std::size_t>(inPlace_.copy)];
    if (std::int64_t{c.width} * c.height < png_strips::minPixels || !png_strips::read(c.file, job.layout)) return false;
    if (job.layout.width != c.width || job.layout.height != c.height) return false; // decoded whole: it says why
    job.fd = ::open(c.file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (job.fd < 0) return false;
    job.opaque.assign(job.layout.strips.size(), 1);
    job.errors.assign(job.layout.strips.size(), {});
    job.ms.assign(job.layout.strips.size(), 0.0);
    return true;
}

void Texture::finishStrips(StripDecode& job) {
    ::close(job.fd);
    double ms = 0;
    for (double m : job.ms) ms += m;
    inPlace_.ms = ms;
    for (const std::string& error : job.errors)
        if (!error.empty()) {
            const Copy& c = copies_[static_cast<std::size_t>(inPlace_.copy)];
            std::lock_guard lock(pixelsMutex_);
            failure_ = fmt::format("render: cannot read texture \"{}\" ({}): {}; not drawn", path_, c.file, error);
            unreadable_ = true;
            return;
        }
    std::lock_guard lock(pixelsMutex_);
    opaque_ = std::all_of(job.opaque.begin(), job.opaque.end(), [](char o) { return o != 0; });
    inPlace_.ok = true;
}

void Texture::decodeAll(const std::vector<Texture*>& textures, unsigned threads, SDL_Renderer* renderer,
                        std::uint64_t rendererId) {
    std::vector<Texture*> todo;
    for (Texture* t : textures)
        if (t) t->wantedNow(); // listed for this pass: drawn at its density
    for (Texture* t : textures)
        if (t && !t->ready() && std::find(todo.begin(), todo.end(), t) == todo.end()) todo.push_back(t);
    if (todo.empty()) return;
    const bool inPlace = isSoftware(renderer);
    std::vector<char> direct(todo.size(), 0);
    if (inPlace)
        for (std::size_t i = 0; i < todo.size(); ++i) direct[i] = todo[i]->beginInPlace(renderer, rendererId);
    // Jobs: each strip of a large picture laid out in strips (first, so that the long ones
    // start early), then every other picture whole.
    std::vector<StripDecode> strips(todo.size());
    struct Job {
        std::size_t picture;
        int strip; // -1: the whole picture
    };
    std::vector<Job> jobs;
    for (std::size_t i = 0; i < todo.size(); ++i)
        if (direct[i] && todo[i]->stripsInPlace(strips[i]))
            for (std::size_t k = 0; k < strips[i].layout.strips.size(); ++k) jobs.push_back({i, static_cast<int>(k)});
    for (std::size_t i = 0; i < todo.size(); ++i)
        if (strips[i].fd < 0) jobs.push_back({i, -1});
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t j; (j = next++) < jobs.size();) {
            const Job& job = jobs[j];
            Texture* t = todo[job.picture];
            if (job.strip >= 0) {
                StripDecode& s = strips[job.picture];
                const auto k = static_cast<std::size_t>(job.strip);
                const auto start = std::chrono::steady_clock::now();
                bool opaque = true;
                s.errors[k] = png_strips::decodeStrip(s.fd, s.layout, k, t->inPlace_.pixels, t->inPlace_.pitch, opaque);
                s.opaque[k] = opaque;
                s.ms[k] = msSince(start);
            } else if (direct[job.picture]) {
                t->decodeInPlace();
            } else {
                t->decode();
            }
        }
    };
    const std::size_t n = std::clamp<std::size_t>(threads, 1, jobs.size());
    WorkerPool::shared().run(n - 1, work);
    for (std::size_t i = 0; i < todo.size(); ++i) {
        if (strips[i].fd >= 0) todo[i]->finishStrips(strips[i]);
        if (direct[i]) todo[i]->finishInPlace();
        todo[i]->reportFailure();
    }
}

void Texture::reportFailure() {
    // Told on the main thread, in the order of the frame's list, so that the log (and the
    // trace) does not depend on which thread decoded what first.
    if (failure_.empty()) return;
    Log::error("{}", failure_);
    failure_.clear();
}

unsigned Texture::decodeThreads() { return WorkerPool::shared().helpers() + 1; }

std::vector<std::shared_ptr<Texture>> Texture::loaded() { return cache().alive(); }

Texture::Costs Texture::costs() {
    auto& counter = costCounter();
    std::lock_guard lock(counter.mutex);
    return counter.costs;
}

void Texture::setSmooth(bool smooth) {
    if (!gpu_ || smooth == smooth_) return;
    SDL_SetTextureScaleMode(gpu_, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    smooth_ = smooth;
}

void Texture::setBlended(bool blended) {
    if (!gpu_ || blended == blended_) return;
    SDL_SetTextureBlendMode(gpu_, blended ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    blended_ = blended;
}

Texture::~Texture() {
    if (gpu_) retireUpload(gpuRenderer_, gpu_);
    SDL_FreeSurface(surface_);
}

std::shared_ptr<Texture> Texture::load(std::string_view path) {
    auto& c = cache();
    std::string key(path);
    if (auto t = c.find(key)) return t;
    auto reportOnce = [&](const std::string& message) {
        if (c.firstReport(key)) Log::error("render: {}", message);
    };
    // A picture that could not be decoded is not decoded again at every use (until the
    // cache is cleared); a missing one is looked for again, it may have been added.
    if (c.broken(key)) return nullptr;
    auto file = Resources::findFile(path, {".png"});
    if (!file) {
        reportOnce(fmt::format("no texture \"{}\" (looked for {}.png under the resource roots)", key, key));
        return nullptr;
    }
    // The size is checked before decoding, so a small file that claims a huge picture never
    // costs its memory. Pictures are PNGs: any other kind of picture (which a decoder would
    // read whole before its size could be checked) is refused unread.
    int w = 0, h = 0;
    if (!pngSize(*file, w, h)) {
        c.markBroken(key);
        reportOnce(fmt::format("cannot read texture \"{}\" ({}): not a PNG picture", key, file->string()));
        return nullptr;
    }
    bool headerOnly = false;
    const bool whole = pngEnds(*file, &headerOnly);
    if (!withinLimit(w, h)) {
        reportOnce(fmt::format("texture \"{}\" ({}) is {}x{} pixels, larger than the limit of {}x{}; not drawn", key,
                               file->string(), w, h, maxSize, maxSize));
        return nullptr;
    }
    if (whole) {
        // The header is all that layout needs: the pixels wait until they are drawn.
        std::vector<Copy> copies{Copy{file->string(), w, h}};
        for (Copy& smaller : smallerCopies<Copy>(*file, w, h)) copies.push_back(std::move(smaller));
        std::shared_ptr<Texture> t(new Texture(std::move(copies), key));
        // Where the full size's file is its header alone (the browser fetches only the copies
        // its screen draws), its size serves layout and its copies are drawn.
        if (headerOnly && t->copies_.size() > 1) t->firstDrawn_ = 1;
        return c.keep(key, std::move(t));
    }
    // A PNG without its end: decoded at once, so what is wrong with it is said now.
    std::string error;
    SDL_Surface* s = decodePng(file->string(), w, h, error);
    if (!s) {
        c.markBroken(key);
        reportOnce(fmt::format("cannot read texture \"{}\" ({}): {}", key, file->string(), error));
        return nullptr;
    }
    std::shared_ptr<Texture> t(new Texture(s, key));
    t->file_ = file->string();
    t->copies_.front().file = t->file_;
    t->surfaceCopy_ = 0;
    return c.keep(key, std::move(t));
}

std::shared_ptr<Texture> Texture::fromPixels(int width, int height, const std::uint8_t* rgba, std::string name) {
    if (width <= 0 || height <= 0 || !rgba) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    for (int y = 0; y < height; ++y)
        SDL_memcpy(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch, rgba + static_cast<std::size_t>(y) * width * 4,
                   static_cast<std::size_t>(width) * 4);
    return std::shared_ptr<Texture>(new Texture(s, std::move(name)));
}

std::shared_ptr<Texture> Texture::solid(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                        std::uint8_t a, std::string name) {
    if (width <= 0 || height <= 0) return nullptr;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = a;
    }
    return fromPixels(width, height, px.data(), std::move(name));
}

std::shared_ptr<Texture> Texture::fromSurface(SDL_Surface* surface, std::string name) {
    SDL_Surface* s = toRgba(surface);
    if (!s) return nullptr;
    return std::shared_ptr<Texture>(new Texture(s, std::move(name)));
}

void Texture::clearCache() { cache().clear(); }

SDL_Texture* Texture::gpuTexture(SDL_Renderer* renderer, std::uint64_t rendererId) {
    wantedNow();
    const int want = file_.empty() ? 0 : chosenCopy();
    if (gpu_ && gpuRenderer_ == rendererId && gpuCopy_ == want) return gpu_;
    if (gpu_) {
        // Uploaded to an earlier renderer, or another copy.
        retireUpload(gpuRenderer_, gpu_);
        gpu_ = nullptr;
    }
    if (unreadable_) return nullptr;
    // A picture that is drawn is always there: decoded now unless the frame's decoding ahead
    // did it; on a software renderer straight into its texture (a large one in strips on
    // several threads), else into memory and uploaded below.
    if (isSoftware(renderer)) {
        decodeAll({this}, decodeThreads(), renderer, rendererId);
        if (gpu_ || unreadable_) return gpu_;
    }
    const auto start = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(pixelsMutex_);
        if (!file_.empty() && !decodeLocked(want)) {
            reportFailure(); // once: it is not read again
            return nullptr;
        }
        gpu_ = surface_ ? SDL_CreateTextureFromSurface(renderer, surface_) : nullptr;
        if (!file_.empty()) {
            // The renderer keeps its own copy: a loaded picture is not held twice.
            SDL_FreeSurface(surface_);
            surface_ = nullptr;
        }
    }
    if (!gpu_) {
        if (!uploadFailed_) Log::error("render: cannot upload texture \"{}\": {}", path_, SDL_GetError());
        uploadFailed_ = true;
        return nullptr;
    }
    {
        auto& counter = costCounter();
        std::lock_guard lock(counter.mutex);
        ++counter.costs.uploaded;
        counter.costs.uploadMs += msSince(start);
    }
    gpuRenderer_ = rendererId;
    gpuCopy_ = want;
    gpuSerial_ = nextUploadSerial();
    SDL_SetTextureBlendMode(gpu_, SDL_BLENDMODE_BLEND);
    blended_ = true;
    SDL_SetTextureScaleMode(gpu_, SDL_ScaleModeLinear);
    smooth_ = true;
    return gpu_;
}

std::uint64_t RendererIds::add(SDL_Renderer* renderer) {
    auto& r = renderers();
    std::lock_guard lock(r.mutex);
    std::uint64_t id = r.next++;
    r.live.emplace(id, renderer);
    return id;
}

void RendererIds::remove(std::uint64_t id) {
    auto& r = renderers();
    std::lock_guard lock(r.mutex);
    r.live.erase(id);
    std::erase_if(r.garbage, [id](const auto& g) { return g.first == id; });
}

bool RendererIds::alive(std::uint64_t id) {
    auto& r = renderers();
    std::lock_guard lock(r.mutex);
    return r.live.count(id) != 0;
}

void RendererIds::collectGarbage() {
    std::vector<std::pair<std::uint64_t, SDL_Texture*>> dead;
    {
        auto& r = renderers();
        std::lock_guard lock(r.mutex);
        for (auto& g : r.garbage)
            if (r.live.count(g.first)) dead.push_back(g);
        r.garbage.clear();
    }
    for (auto& g : dead) SDL_DestroyTexture(g.second);
}

} // namespace engine
