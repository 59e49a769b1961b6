#pragma once
// The toy's levels by rule: one loudness target for each kind of sound, set here once. The
// synthesiser levels every recipe to its kind's target, the speech step levels every spoken
// word to the speech target, and both measure the file they wrote against it: a clip more
// than kLevelTolerance off fails the build, naming the file and its figure.
//
// Targets are what is heard: every source that plays these clips plays at volume 1, so a
// file's loudness is its loudness in the mix (a mono clip is measured as played on both
// channels, see loudness.h). Short sounds are judged by their momentary maximum, songs and
// the music bed by their integrated loudness.

#include "tools/synth/loudness.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace synth {

enum class LevelKind { Instrument, Percussion, Speech, Interface, Song, Music };

struct LevelTarget {
    LevelKind kind;
    std::string_view name; ///< as recipes and the build name it ("percussion")
    double lufs;           ///< the target, in LUFS
    bool integrated;       ///< judged by integrated loudness (else by the momentary maximum)
    std::string_view what; ///< for messages and notes
};

/// A clip this far (in LU) from its target, either way, fails the check.
inline constexpr double kLevelTolerance = 2.0;
/// No sample of a levelled clip goes above this (dBFS): a clip whose target would take its
/// peaks higher has them limited first, so several sounds still fit under the master limiter.
inline constexpr double kLevelPeakCeilingDbfs = -6.0;

/// Every kind with its target. Instruments, percussion and speech sit together; interface
/// chimes a little under them; songs under a strum; the music bed far below everything a
/// child starts.
std::span<const LevelTarget> levelTargets();
const LevelTarget& levelTarget(LevelKind kind);
/// The kind named `name`, or nothing.
std::optional<LevelKind> parseLevelKind(std::string_view name);
/// "instrument, percussion, ..." for messages.
std::string levelKindNames();

/// The figure a kind is judged by (momentary maximum or integrated), in LUFS.
double levelFigure(const Loudness& loudness, LevelKind kind);

/// Measures the 16-bit file at `file` against its kind's target. Empty when within
/// tolerance; otherwise the message: the file, its figure and how far off it is.
std::string checkLevel(const std::filesystem::path& file, LevelKind kind);

} // namespace synth
