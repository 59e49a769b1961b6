#pragma once

#include "tools/synth/finishing.h"
#include "tools/synth/samples.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace synth {

/// A recipe that cannot be rendered: malformed JSON, a missing or unknown member, an unknown
/// voice or note name. The message says what and where (member and note number).
class RecipeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A finished clip and the settings it was finished with.
struct RenderedClip {
    Samples samples;      ///< finished (trimmed, normalised, faded), ready for writeWav
    FinishOptions finish;
};

/// Renders a recipe given as JSON. Two kinds:
///
///   {"kind": "sound", "voice": "pluck", "note": "C3", "seconds": 3.0,
///    "decay": 2.8, "seed": 1, "level": "instrument", "fade_ms": 30, "limit_db": 6}
///   {"kind": "song", "title": "...", "tempo": 100, "tail_seconds": 1.5,
///    "melody": TRACK, "accompaniment": [TRACK, ...], "level": "song", "fade_ms": 400, "limit_db": 6}
///   TRACK = {"voice": "pluck", "gain": 1.0, "decay": 1.2, "strum_ms": 12,
///            "notes": "C4 C4 G4:2" or ["C4 C4", "G4:2"]}
///
/// "level" names the kind of sound whose loudness target the clip is levelled to (levels.h);
/// a recipe without one is normalised to "peak_dbfs" (default -3) instead, and the two
/// exclude each other.
/// "decay", "seed", "level", "peak_dbfs", "fade_ms", "limit_db", "title", "tail_seconds", "accompaniment", "gain" and
/// "strum_ms" are optional. Unknown members are refused so that a typo cannot pass unnoticed.
/// Throws RecipeError.
RenderedClip renderRecipe(const nlohmann::json& recipe);

/// Reads and renders a recipe file; errors name the file. Throws RecipeError.
RenderedClip renderRecipeFile(const std::filesystem::path& path);

} // namespace synth
