/*
 * Holds the table of loudness targets and searches it in both directions, from kind to target and
 * from name to kind. checkLevel reads a finished file, measures it, lets levelFigure pick the
 * figure the kind's row calls for, and turns too large a gap into a message. The table is
 * constant, so references and views into it stay valid while the program runs.
 */
#include "tools/synth/levels.h"

#include "tools/synth/wav_file.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <stdexcept>

namespace synth {

namespace {

// A new LevelKind needs a row here, or levelTarget throws for it. The order of the rows is the
// order of the names in messages.
constexpr std::array<LevelTarget, 6> kTargets{{
    {LevelKind::Instrument, "instrument", -22.0, false, "instrument notes"},
    {LevelKind::Percussion, "percussion", -22.0, false, "percussion"},
    {LevelKind::Speech, "speech", -22.0, false, "speech"},
    {LevelKind::Interface, "interface", -25.0, false, "interface chimes"},
    {LevelKind::Song, "song", -24.0, true, "songs"},
    {LevelKind::Music, "music", -39.0, true, "the music bed"},
}};

} // namespace

std::span<const LevelTarget> levelTargets() { return kTargets; }

const LevelTarget& levelTarget(LevelKind kind)
{
    for (const auto& t : kTargets)
        if (t.kind == kind) return t;
    throw std::logic_error("levels: a kind without a target");
}

std::optional<LevelKind> parseLevelKind(std::string_view name)
{
    for (const auto& t : kTargets)
        if (t.name == name) return t.kind;
    return std::nullopt;
}

std::string levelKindNames()
{
    std::string names;
    for (const auto& t : kTargets) names += (names.empty() ? "" : ", ") + std::string(t.name);
    return names;
}

double levelFigure(const Loudness& loudness, LevelKind kind)
{
    return levelTarget(kind).integrated ? loudness.integrated : loudness.momentaryMax;
}

std::string checkLevel(const std::filesystem::path& file, LevelKind kind)
{
    const auto wav = readWav(file);
    if (wav.channels != 1 || wav.sampleRate != kSampleRate)
        return fmt::format("{}: not a {} Hz mono clip, its loudness cannot be checked", file.string(), kSampleRate);
    const LevelTarget& target = levelTarget(kind);
    const double figure = levelFigure(measureLoudness(wav.samples), kind);
    const double off = figure - target.lufs;
    // An instrument at -24.5 LUFS is 2.5 LU below its target of -22 and fails; at -24 it still
    // passes, as the limit itself is allowed.
    if (std::abs(off) <= kLevelTolerance) return {};
    return fmt::format("{}: {:.1f} LUFS ({}), {:.1f} LU {} the {} target of {:.0f} LUFS (more than {:.0f} LU off)",
                       file.string(), figure, target.integrated ? "integrated" : "momentary maximum", std::abs(off),
                       off > 0 ? "above" : "below", target.name, target.lufs, kLevelTolerance);
}

} // namespace synth
