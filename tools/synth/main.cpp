// tb_synth: renders one sound recipe (JSON) to a 48 kHz 16-bit mono WAV file, levels a recorded
// clip (a spoken word) to its kind's loudness target, or measures clips.
#include "tools/synth/finishing.h"
#include "tools/synth/levels.h"
#include "tools/synth/loudness.h"
#include "tools/synth/recipe.h"
#include "tools/synth/wav_file.h"

#include <fmt/format.h>

#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

namespace {

constexpr const char* kUsage =
    "usage: tb_synth [--require-level] RECIPE.json OUTPUT.wav\n"
    "       tb_synth --level KIND INPUT.wav OUTPUT.wav\n"
    "       tb_synth --measure FILE.wav...\n";

/// The build's check of a file it just wrote: a clip off its target is removed, so the next
/// build makes it again and fails again instead of taking it as up to date.
int checked(const std::filesystem::path& out, synth::LevelKind kind)
{
    // An empty string means the clip is on target. The check takes the path, not the samples in
    // memory, so it judges the clip as it was written.
    const std::string problem = synth::checkLevel(out, kind);
    if (problem.empty()) return 0;
    std::error_code ec;
    // The error_code overload does not throw when the removal fails, so the level problem is still
    // printed and 1 still returned.
    std::filesystem::remove(out, ec);
    std::cerr << "tb_synth: " << problem << '\n';
    return 1;
}

// Rendering and both refusals come before writeWav, so a silent recipe or a missing level writes
// no output. Exceptions are left to main, which prints them and returns 1.
int renderRecipe(const char* recipe, const char* out, bool requireLevel)
{
    const auto clip = synth::renderRecipeFile(recipe);
    if (synth::peakOf(clip.samples) <= 0.0f) {
        std::cerr << "tb_synth: " << recipe << ": the recipe renders to silence\n";
        return 1;
    }
    if (requireLevel && !clip.finish.level) {
        std::cerr << "tb_synth: " << recipe << ": the recipe names no 'level' (" << synth::levelKindNames() << ")\n";
        return 1;
    }
    synth::writeWav(out, clip.samples);
    // Only a levelled clip has a target to be checked against; one normalised to a peak succeeds
    // as soon as it is written.
    return clip.finish.level ? checked(out, *clip.finish.level) : 0;
}

int levelClip(const char* kindName, const char* in, const char* out)
{
    const auto kind = synth::parseLevelKind(kindName);
    // An unknown kind returns 2, as a usage mistake does in main, while a clip at the wrong rate
    // returns 1.
    if (!kind) {
        std::cerr << "tb_synth: unknown level '" << kindName << "' (known: " << synth::levelKindNames() << ")\n";
        return 2;
    }
    auto wav = synth::readWav(in);
    if (wav.sampleRate != synth::kSampleRate) {
        std::cerr << "tb_synth: " << in << ": " << wav.sampleRate << " Hz, " << synth::kSampleRate << " Hz needed\n";
        return 1;
    }
    synth::levelTo(wav.samples, *kind);
    synth::writeWav(out, wav.samples);
    return checked(out, *kind);
}

int measure(int count, char** files)
{
    for (int i = 0; i < count; ++i) {
        const auto wav = synth::readWav(files[i]);
        // The measureLoudness overload used below assumes one channel at kSampleRate, so any other
        // file must stop here. Figures already printed for earlier files stand.
        if (wav.sampleRate != synth::kSampleRate || wav.channels != 1) {
            std::cerr << "tb_synth: " << files[i] << ": not a " << synth::kSampleRate << " Hz mono clip\n";
            return 1;
        }
        const auto l = synth::measureLoudness(wav.samples);
        std::cout << fmt::format("{}: momentary max {:.1f} LUFS, integrated {:.1f} LUFS, peak {:.1f} dBFS\n", files[i],
                                 l.momentaryMax, l.integrated, l.peakDbfs);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << kUsage
                  << "Renders a sound or song recipe to a 48 kHz, 16-bit PCM, mono WAV file. A recipe with a\n"
                     "'level' is levelled to that kind's loudness target and the written file is checked\n"
                     "against it (more than 2 LU off fails and removes the file); --require-level refuses\n"
                     "a recipe without one. --level does the same for a recorded clip; --measure prints\n"
                     "loudness figures.\n";
        return 0;
    }
    try {
        const std::string_view mode = argc > 1 ? argv[1] : "";
        // Skips the program name and the flag: `--measure a.wav b.wav` has an argc of 4 and passes
        // 2 files.
        if (mode == "--measure" && argc > 2) return measure(argc - 2, argv + 2);
        if (mode == "--level" && argc == 5) return levelClip(argv[2], argv[3], argv[4]);
        if (mode == "--require-level" && argc == 4) return renderRecipe(argv[2], argv[3], true);
        // `--require-level r.json` also has an argc of 3; without the prefix test the flag would
        // be opened as a recipe instead of bringing up the usage text.
        if (argc == 3 && !mode.starts_with("--")) return renderRecipe(argv[1], argv[2], false);
    } catch (const std::exception& e) {
        std::cerr << "tb_synth: " << e.what() << '\n';
        return 1;
    }
    std::cerr << kUsage;
    return 2;
}
