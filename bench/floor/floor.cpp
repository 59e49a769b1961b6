// The floor: a bare program on the same libraries as the toy (SDL2's software renderer and
// libpng for the pictures, decoded straight into their textures as the toy's are; SDL2_ttf
// for the one label; OpenAL Soft's loopback mixer and libsndfile for the sound), with no
// engine code, doing the job of the toy's guitar screen by hand. bench_guitar
// runs it beside the toy and prints the toy's figures as ratios to it.
//
// What it does comes from a manifest that bench_guitar writes from the toy's own loaded game
// screen (the pictures and clips the guitar screen holds, where each picture is drawn in the
// first frame, the keys' and other touch targets' rectangles), so both do the same work:
//
//   floor MANIFEST cold                  cold start: open the loopback mixer, decode the
//                                        pictures the first frame draws (of the others only
//                                        the header is read), read every clip's header (the short ones
//                                        are decoded on a thread of their own meanwhile; the
//                                        music, which sounds at once, is streamed), draw the
//                                        first frame in pixels, mix the first frame's sound,
//                                        print when the frame was there, exit.
//   floor MANIFEST frames SCRIPT OUT     the same set-up, then the touch script's fingers
//                                        frame by frame: every began or moved event tested
//                                        against every target; a finger arriving on a key
//                                        plucks it, as on the toy's keys (the note restarts
//                                        on the key's second voice while the first fades,
//                                        and a burst of particles is thrown), the particles
//                                        moved and placed,
//                                        the frame's 800 samples mixed in 256-frame steps
//                                        and limited. Frame times (seconds, one a line) go to
//                                        OUT; the press count to stdout.
//
// Nothing is rasterised in the frames loop: the toy's frame figure leaves rasterisation out.

#include <SDL.h>
#include <SDL_ttf.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <sndfile.h>
#include <png.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using Clock = std::chrono::steady_clock;

struct Box {
    float x = 0, y = 0, w = 0, h = 0; // screen pixels, origin bottom-left
    bool contains(float px, float py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
};

Box boxOf(const nlohmann::json& j) { return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()}; }

struct Picture {
    SDL_Texture* texture = nullptr;
    std::vector<Box> draws;
};

constexpr int streamBuffers = 6, streamBufferFrames = 8192; // about a second queued

struct Clip {
    std::string file;
    bool streamed = false, playing = false, loop = false;
    float volume = 1;
    SF_INFO info{};
    // A short clip: decoded whole by the decoding thread, uploaded at its first use.
    std::vector<short> samples;
    std::atomic<bool> decoded{false};
    ALuint buffer = 0;
    // A long clip that sounds: streamed into a queue of buffers on its own voice.
    ALuint streamQueue[streamBuffers] = {};
    ALuint source = 0;
    SNDFILE* stream = nullptr;
};

struct Key {
    Box box;
    int clip = -1;
    ALuint voices[2] = {0, 0};
    int current = 0;
    std::vector<int> fingers; // the fingers on the key: one arriving plucks it, moving on it does not
};

struct Particle {
    float x, y, vx, vy, life;
    SDL_Rect dst;
};

struct Floor {
    int width = 1920, height = 1080, rate = 48000, period = 256, fps = 60;
    SDL_Surface* target = nullptr;
    SDL_Renderer* renderer = nullptr;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    std::vector<Picture> pictures;
    std::vector<SDL_Texture*> labels;
    std::vector<Box> labelBoxes;
    std::vector<std::unique_ptr<Clip>> clips;
    // Short clips are decoded one after another on this thread, as the first frame is made;
    // at exit it stops after the clip under way.
    std::thread decoder;
    std::atomic<bool> stopDecoding{false};
    std::vector<Key> keys;
    std::vector<Box> targets;
    std::vector<ALuint> fading; // voices faded to silence this frame, stopped at the next
    std::vector<Particle> particles;
    std::size_t nextParticle = 0;
    int burst = 20;
    float lifetime = 1, speedMin = 1, speedMax = 3, gravity = 0, particleSize = 20;
    std::vector<float> mixBlock;
    float limiterGain = 1;
    std::mt19937 random{1};
    long presses = 0;
};

// FLOOR_VERBOSE=1 prints the time and resident memory after each step of the set-up.
void step(const char* what) {
    static const bool verbose = std::getenv("FLOOR_VERBOSE") != nullptr;
    static const auto start = Clock::now();
    if (!verbose) return;
    long rssKb = 0;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmRSS: %ld", &rssKb) == 1) break;
        std::fclose(f);
    }
    std::fprintf(stderr, "floor: %-10s %7.2f ms %7.1f MB\n", what,
                 std::chrono::duration<double, std::milli>(Clock::now() - start).count(), double(rssKb) / 1024.0);
}

bool fail(const char* what, const char* why) {
    std::fprintf(stderr, "floor: %s: %s\n", what, why);
    return false;
}

bool openMixer(Floor& f) {
    auto openLoop = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    f.renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openLoop || !f.renderSamples) return fail("mixer", "no loopback rendering");
    f.device = openLoop(nullptr);
    if (!f.device) return fail("mixer", "cannot open the loopback device");
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                            ALC_FREQUENCY, f.rate, ALC_HRTF_SOFT, ALC_FALSE, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE,
                            ALC_MONO_SOURCES, 1024, 0};
    f.context = alcCreateContext(f.device, attrs);
    if (!f.context || !alcMakeContextCurrent(f.context)) return fail("mixer", "cannot make a context");
    return true;
}

ALuint makeVoice() {
    ALuint v = 0;
    alGenSources(1, &v);
    alSourcei(v, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    alSourcei(v, AL_SOURCE_RELATIVE, AL_TRUE);
    return v;
}

// Decodes up to `frames` frames as 16-bit samples into `buffer`; false at the end of the file.
bool fill(SNDFILE* file, const SF_INFO& info, ALuint buffer, sf_count_t frames) {
    std::vector<short> samples(static_cast<std::size_t>(frames * info.channels));
    const sf_count_t got = sf_readf_short(file, samples.data(), frames);
    if (got <= 0) return false;
    alBufferData(buffer, info.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples.data(),
                 static_cast<ALsizei>(got * info.channels * static_cast<sf_count_t>(sizeof(short))), info.samplerate);
    return true;
}

// Reads the clip's header; a long clip that sounds from the start gets its stream opened and
// its queue filled.
bool openClip(const nlohmann::json& j, Clip& c) {
    c.file = j["file"].get<std::string>();
    c.streamed = j.value("long", false);
    c.playing = j.value("playing", false);
    c.loop = j.value("loop", false);
    c.volume = j.value("volume", 1.0f);
    SNDFILE* sf = sf_open(c.file.c_str(), SFM_READ, &c.info);
    if (!sf) return fail(c.file.c_str(), sf_strerror(nullptr));
    if (!c.streamed || !c.playing) {
        sf_close(sf);
        return true;
    }
    alGenBuffers(streamBuffers, c.streamQueue);
    for (ALuint b : c.streamQueue)
        if (!fill(sf, c.info, b, streamBufferFrames)) return fail(c.file.c_str(), "cannot decode");
    c.stream = sf;
    return true;
}

void decodeShortClips(Floor& f) {
    for (auto& c : f.clips) {
        if (f.stopDecoding.load()) return;
        if (c->streamed) continue;
        SF_INFO info{};
        SNDFILE* sf = sf_open(c->file.c_str(), SFM_READ, &info);
        if (!sf) continue;
        c->samples.resize(static_cast<std::size_t>(info.frames * info.channels));
        const sf_count_t got = sf_readf_short(sf, c->samples.data(), info.frames);
        c->samples.resize(static_cast<std::size_t>(std::max<sf_count_t>(0, got) * info.channels));
        sf_close(sf);
        c->decoded.store(true);
    }
}

// The clip's buffer on the mixer, uploaded at its first use (0 when it could not be decoded).
ALuint bufferOf(Clip& c) {
    if (c.buffer || !c.decoded.load() || c.samples.empty()) return c.buffer;
    alGenBuffers(1, &c.buffer);
    alBufferData(c.buffer, c.info.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, c.samples.data(),
                 static_cast<ALsizei>(c.samples.size() * sizeof(short)), c.info.samplerate);
    return c.buffer;
}

// A picture about to be decoded: its texture made and locked on the main thread (the
// renderer's calls stay there), its pixels written by a decoding thread straight into the
// texture's memory, as RGBA, with no converted copy.
struct Decoded {
    SDL_Texture* texture = nullptr;
    void* pixels = nullptr;
    int pitch = 0, width = 0, height = 0;
    bool opaque = false, done = false;
    std::string error;
    std::mutex mutex;
    std::condition_variable ready;
};

// Width and height from a PNG's header: all that a picture that is not drawn yet needs, and
// what its texture is made with.
bool readPngHeader(const std::string& file, int& width, int& height) {
    unsigned char head[24];
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) return false;
    const bool ok = std::fread(head, 1, sizeof head, in) == sizeof head && std::memcmp(head + 1, "PNG", 3) == 0;
    std::fclose(in);
    auto be32 = [&](int at) { return (int(head[at]) << 24) | (int(head[at + 1]) << 16) | (int(head[at + 2]) << 8) | int(head[at + 3]); };
    width = ok ? be32(16) : 0;
    height = ok ? be32(20) : 0;
    return ok && width > 0 && height > 0;
}

// Decodes the PNG into the locked texture's pixels and finds whether every pixel is opaque.
void decode(const std::string& file, Decoded& d) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) {
        d.error = image.message;
        return;
    }
    if (static_cast<int>(image.width) != d.width || static_cast<int>(image.height) != d.height) {
        png_image_free(&image);
        d.error = "changed size";
        return;
    }
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_finish_read(&image, nullptr, d.pixels, d.pitch, nullptr)) {
        d.error = image.message;
        return;
    }
    d.opaque = true;
    for (int y = 0; y < d.height && d.opaque; ++y) {
        const auto* row = static_cast<const Uint8*>(d.pixels) + y * d.pitch;
        for (int x = 0; x < d.width; ++x)
            if (row[4 * x + 3] != 255) {
                d.opaque = false;
                break;
            }
    }
}

bool setUp(Floor& f, const nlohmann::json& m, bool decodeAll) {
    f.width = m["screen"][0];
    f.height = m["screen"][1];
    f.rate = m.value("sampleRate", 48000);
    f.period = m.value("periodFrames", 256);
    step("start");
    if (!openMixer(f)) return false;
    step("mixer");
    f.target = SDL_CreateRGBSurfaceWithFormat(0, f.width, f.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!f.target) return fail("target", SDL_GetError());
    f.renderer = SDL_CreateSoftwareRenderer(f.target);
    if (!f.renderer) return fail("renderer", SDL_GetError());

    // The pictures are decoded on several threads (PNG decoding is most of a cold start),
    // each straight into its texture, which the main thread unlocks as each is ready.
    // Cold, only what the first frame draws is decoded (as the toy decodes by need); of the
    // others only the header is read. The frames loop has them all.
    nlohmann::json list = nlohmann::json::array();
    for (const auto& p : m["pictures"]) {
        int w = 0, h = 0;
        if (decodeAll || !p.value("draws", nlohmann::json::array()).empty()) {
            list.push_back(p);
        } else if (!readPngHeader(p["file"].get<std::string>(), w, h)) {
            return fail(p["file"].get<std::string>().c_str(), "not a PNG");
        }
    }
    const std::size_t count = list.size();
    std::vector<Decoded> decoded(count);
    for (std::size_t i = 0; i < count; ++i) {
        Decoded& d = decoded[i];
        const std::string file = list[i]["file"].get<std::string>();
        if (!readPngHeader(file, d.width, d.height)) return fail(file.c_str(), "not a PNG");
        d.texture = SDL_CreateTexture(f.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, d.width, d.height);
        if (!d.texture || SDL_LockTexture(d.texture, nullptr, &d.pixels, &d.pitch) != 0) return fail("texture", SDL_GetError());
    }
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < count;) {
            Decoded& d = decoded[i];
            decode(list[i]["file"].get<std::string>(), d);
            {
                std::lock_guard lock(d.mutex);
                d.done = true;
            }
            d.ready.notify_one();
        }
    };
    const std::size_t threads = std::min<std::size_t>(count, std::max(1u, std::min(8u, std::thread::hardware_concurrency())));
    std::vector<std::thread> pool;
    for (std::size_t t = 0; t < threads; ++t) pool.emplace_back(worker);
    bool ok = true;
    for (std::size_t i = 0; i < count; ++i) {
        Decoded& d = decoded[i];
        {
            std::unique_lock lock(d.mutex);
            d.ready.wait(lock, [&] { return d.done; });
        }
        SDL_UnlockTexture(d.texture);
        Picture pic;
        pic.texture = d.texture;
        f.pictures.push_back(pic);
        if (!d.error.empty()) {
            ok = fail(list[i]["file"].get<std::string>().c_str(), d.error.c_str());
            continue;
        }
        // Opaque pictures are copied without blending.
        SDL_SetTextureBlendMode(pic.texture, d.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        for (const auto& b : list[i].value("draws", nlohmann::json::array())) f.pictures.back().draws.push_back(boxOf(b));
    }
    for (std::thread& t : pool) t.join();
    if (!ok) return false;
    step("pictures");
    if (m.contains("labels") && !m["labels"].empty()) {
        if (TTF_Init() != 0) return fail("fonts", TTF_GetError());
        for (const auto& l : m["labels"]) {
            const std::string file = l["font"].get<std::string>();
            TTF_Font* font = TTF_OpenFont(file.c_str(), l["size"].get<int>());
            if (!font) return fail(file.c_str(), TTF_GetError());
            SDL_Surface* text = TTF_RenderUTF8_Blended(font, l["text"].get<std::string>().c_str(), SDL_Color{90, 100, 130, 255});
            TTF_CloseFont(font);
            if (!text) return fail("label", TTF_GetError());
            f.labels.push_back(SDL_CreateTextureFromSurface(f.renderer, text));
            f.labelBoxes.push_back({l["rect"][0].get<float>(), l["rect"][1].get<float>(), float(text->w), float(text->h)});
            SDL_FreeSurface(text);
        }
    }

    step("labels");
    for (const auto& c : m["clips"]) {
        auto clip = std::make_unique<Clip>();
        if (!openClip(c, *clip)) return false;
        f.clips.push_back(std::move(clip));
    }
    f.decoder = std::thread([&f] { decodeShortClips(f); });
    step("clips");
    for (const auto& k : m["keys"]) {
        Key key;
        key.box = boxOf(k["rect"]);
        key.clip = k["clip"];
        key.voices[0] = makeVoice();
        key.voices[1] = makeVoice();
        f.keys.push_back(key);
    }
    for (const auto& t : m["targets"]) f.targets.push_back(boxOf(t));
    if (m.contains("particles")) {
        const auto& p = m["particles"];
        f.burst = p.value("burstCount", 20);
        f.lifetime = p.value("lifetime", 1.0f);
        f.speedMin = p.value("speedMin", 1.0f);
        f.speedMax = p.value("speedMax", 3.0f);
        f.gravity = p.value("gravity", 0.0f);
        f.particleSize = p.value("sizePixels", 20.0f);
        f.particles.resize(static_cast<std::size_t>(std::max(1, f.burst)), Particle{0, 0, 0, 0, 0, {}});
    }
    // The long clips that sound from the start (the music). (A short clip that sounds from
    // the start would start at its first decoded frame; the guitar screen has none.)
    for (auto& c : f.clips) {
        if (!c->playing || !c->stream) continue;
        c->source = makeVoice();
        alSourcef(c->source, AL_GAIN, c->volume);
        alSourceQueueBuffers(c->source, streamBuffers, c->streamQueue);
        alSourcePlay(c->source);
    }
    f.mixBlock.resize(static_cast<std::size_t>(2 * (f.rate / f.fps + f.period)));
    return true;
}

// The frame's share of samples, mixed in steps of one period, then a peak limiter at -1 dBFS
// that recovers slowly (as the toy's mix stage ends).
void mix(Floor& f, int frames) {
    if (static_cast<std::size_t>(2 * frames) > f.mixBlock.size()) f.mixBlock.resize(static_cast<std::size_t>(2 * frames));
    for (int done = 0; done < frames;) {
        const int n = std::min(f.period, frames - done);
        f.renderSamples(f.device, f.mixBlock.data() + 2 * done, n);
        done += n;
    }
    constexpr float ceiling = 0.891f, recover = 1.0f / 3840.0f;
    for (int i = 0; i < frames; ++i) {
        float* s = f.mixBlock.data() + 2 * i;
        const float peak = std::max(std::fabs(s[0]), std::fabs(s[1])) * f.limiterGain;
        if (peak > ceiling) f.limiterGain = ceiling / std::max(std::fabs(s[0]), std::fabs(s[1]));
        s[0] *= f.limiterGain;
        s[1] *= f.limiterGain;
        f.limiterGain = std::min(1.0f, f.limiterGain + recover);
    }
}

// A streamed clip keeps its queue full (a looping one reads on from the file's start).
void feedStreams(Floor& f) {
    for (auto& c : f.clips) {
        if (!c->stream || !c->source) continue;
        ALint done = 0;
        alGetSourcei(c->source, AL_BUFFERS_PROCESSED, &done);
        while (done-- > 0) {
            ALuint b = 0;
            alSourceUnqueueBuffers(c->source, 1, &b);
            if (!fill(c->stream, c->info, b, streamBufferFrames)) {
                if (!c->loop) continue;
                sf_seek(c->stream, 0, SEEK_SET);
                if (!fill(c->stream, c->info, b, streamBufferFrames)) continue;
            }
            alSourceQueueBuffers(c->source, 1, &b);
        }
    }
}

void drawFirstFrame(Floor& f) {
    // The background covers the whole target: no clear.
    auto rect = [&](const Box& b) {
        return SDL_Rect{static_cast<int>(std::lround(b.x)), static_cast<int>(std::lround(f.height - b.y - b.h)),
                        static_cast<int>(std::lround(b.w)), static_cast<int>(std::lround(b.h))};
    };
    for (const Picture& p : f.pictures)
        for (const Box& b : p.draws) {
            const SDL_Rect r = rect(b);
            SDL_RenderCopy(f.renderer, p.texture, nullptr, &r);
        }
    for (std::size_t i = 0; i < f.labels.size(); ++i) {
        const SDL_Rect r = rect(f.labelBoxes[i]);
        SDL_RenderCopy(f.renderer, f.labels[i], nullptr, &r);
    }
    SDL_RenderPresent(f.renderer);
}

void press(Floor& f, Key& k) {
    ++f.presses;
    // The sounding voice fades out over the next step while the note starts again on the other.
    const ALuint old = k.voices[k.current];
    ALint state = 0;
    alGetSourcei(old, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) {
        alSourcef(old, AL_GAIN, 0.0f);
        f.fading.push_back(old);
    }
    k.current ^= 1;
    const ALuint voice = k.voices[k.current];
    Clip& clip = *f.clips[static_cast<std::size_t>(k.clip)];
    alSourceStop(voice);
    alSourcei(voice, AL_BUFFER, static_cast<ALint>(bufferOf(clip)));
    alSourcef(voice, AL_GAIN, clip.volume);
    alSourcePlay(voice);
    // The burst, thrown from the key's middle.
    const float x = k.box.x + k.box.w / 2, y = k.box.y + k.box.h / 2;
    std::uniform_real_distribution<float> angle(0.0f, 6.2831853f), speed(f.speedMin, f.speedMax);
    for (int i = 0; i < f.burst && !f.particles.empty(); ++i) {
        Particle& p = f.particles[f.nextParticle];
        f.nextParticle = (f.nextParticle + 1) % f.particles.size();
        const float a = angle(f.random), s = speed(f.random) * 100.0f;
        p = Particle{x, y, s * std::cos(a), s * std::sin(a), f.lifetime, {}};
    }
}

// One began or moved event: every target tests the point; a finger arriving on a key plucks
// it, a finger elsewhere lets go of it.
void touch(Floor& f, int finger, float x, float y) {
    for (Key& k : f.keys) {
        auto held = std::find(k.fingers.begin(), k.fingers.end(), finger);
        if (k.box.contains(x, y)) {
            if (held != k.fingers.end()) continue;
            k.fingers.push_back(finger);
            press(f, k);
        } else if (held != k.fingers.end()) {
            k.fingers.erase(held);
        }
    }
    volatile int hits = 0;
    for (const Box& b : f.targets) hits = hits + (b.contains(x, y) ? 1 : 0);
}

struct Stroke {
    int id = 0;
    long start = 0;
    std::vector<std::pair<float, float>> points;
};

int runFrames(Floor& f, const char* scriptFile, const char* outFile) {
    std::ifstream in(scriptFile);
    nlohmann::json script = nlohmann::json::parse(in, nullptr, false);
    if (script.is_discarded()) return fail(scriptFile, "not JSON"), 1;
    std::vector<Stroke> strokes;
    long last = 0;
    for (const auto& s : script["strokes"]) {
        Stroke st;
        st.id = s["id"];
        st.start = s["startFrame"];
        for (const auto& p : s["points"]) st.points.emplace_back(p[0].get<float>(), p[1].get<float>());
        last = std::max(last, st.start + static_cast<long>(st.points.size()));
        strokes.push_back(std::move(st));
    }
    std::sort(strokes.begin(), strokes.end(), [](const Stroke& a, const Stroke& b) { return a.id < b.id; });
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(last));
    const float dt = 1.0f / static_cast<float>(f.fps);
    const int samplesPerFrame = f.rate / f.fps;
    for (long frame = 1; frame <= last; ++frame) {
        const auto began = Clock::now();
        for (ALuint v : f.fading) alSourceStop(v);
        f.fading.clear();
        for (const Stroke& s : strokes) {
            if (frame < s.start) continue;
            const auto i = static_cast<std::size_t>(frame - s.start);
            if (i > s.points.size()) continue;
            if (i == s.points.size()) { // the finger lifts
                for (Key& k : f.keys) k.fingers.erase(std::remove(k.fingers.begin(), k.fingers.end(), s.id), k.fingers.end());
                continue;
            }
            if (i > 0 && s.points[i] == s.points[i - 1]) continue; // stationary: no event
            touch(f, s.id, s.points[i].first, s.points[i].second);
        }
        for (Particle& p : f.particles) {
            if (p.life <= 0) continue;
            p.life -= dt;
            p.vy -= f.gravity * 100.0f * dt;
            p.x += p.vx * dt;
            p.y += p.vy * dt;
            const int size = static_cast<int>(f.particleSize * std::max(0.0f, p.life / f.lifetime));
            p.dst = SDL_Rect{static_cast<int>(p.x) - size / 2, f.height - static_cast<int>(p.y) - size / 2, size, size};
        }
        feedStreams(f);
        mix(f, samplesPerFrame);
        times.push_back(std::chrono::duration<double>(Clock::now() - began).count());
    }
    std::ofstream out(outFile);
    for (double t : times) out << t << '\n';
    std::printf("floor presses: %ld\n", f.presses);
    return out ? 0 : 1;
}

void tearDown(Floor& f) {
    f.stopDecoding.store(true);
    if (f.decoder.joinable()) f.decoder.join();
    for (auto& c : f.clips) {
        if (c->source) {
            alSourceStop(c->source);
            alDeleteSources(1, &c->source);
        }
        if (c->stream) {
            sf_close(c->stream);
            alDeleteBuffers(streamBuffers, c->streamQueue);
        }
        if (c->buffer) alDeleteBuffers(1, &c->buffer);
    }
    for (Key& k : f.keys) alDeleteSources(2, k.voices);
    for (Picture& p : f.pictures) SDL_DestroyTexture(p.texture);
    for (SDL_Texture* t : f.labels) SDL_DestroyTexture(t);
    if (!f.labels.empty()) TTF_Quit();
    if (f.renderer) SDL_DestroyRenderer(f.renderer);
    if (f.target) SDL_FreeSurface(f.target);
    alcMakeContextCurrent(nullptr);
    if (f.context) alcDestroyContext(f.context);
    if (f.device) alcCloseDevice(f.device);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: floor MANIFEST cold | floor MANIFEST frames SCRIPT OUT\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    nlohmann::json manifest = nlohmann::json::parse(in, nullptr, false);
    if (manifest.is_discarded()) return fail(argv[1], "not JSON"), 2;
    const std::string mode = argv[2];
    Floor f;
    int status = 0;
    if (!setUp(f, manifest, mode != "cold")) {
        status = 1;
    } else if (mode == "cold") {
        drawFirstFrame(f);
        step("drawn");
        // When the first frame was there, on the clock bench_guitar started the run by.
        std::printf("floor: first frame at %.3f ms of the monotonic clock\n",
                    std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count());
        mix(f, f.rate / f.fps);
        step("mixed");
    } else if (mode == "frames" && argc == 5) {
        // Set-up is not timed here: let every clip be decoded first.
        if (f.decoder.joinable()) f.decoder.join();
        status = runFrames(f, argv[3], argv[4]);
    } else {
        std::fprintf(stderr, "floor: unknown mode %s\n", mode.c_str());
        status = 2;
    }
    tearDown(f);
    return status;
}
