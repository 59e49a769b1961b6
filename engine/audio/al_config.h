#pragma once
// The low-latency OpenAL Soft configuration. OpenAL Soft reads its configuration once, at
// the process's first OpenAL call, so this has to run before any device is opened.

#include <filesystem>

#include "engine/audio/audio_settings.h"

namespace engine {

/// Writes a configuration file with the period size, period count and sample rate of
/// `settings` (a fresh, private file in the temporary folder, removed at exit) and points
/// ALSOFT_CONF at it. Does nothing when ALSOFT_CONF is already set (a user's own file
/// wins) or when it already ran in this process. Returns the file in use, or empty.
std::filesystem::path prepareAudioConfig(const AudioSettings& settings);

/// Removes the file written by prepareAudioConfig once the mixer has read it (it reads its
/// configuration at the first device it opens).
void releaseAudioConfigFile();

/// Clamps settings to what the mixer accepts (period 64..8192 frames, 2..16 periods,
/// 8000..192000 Hz), logging what was changed.
AudioSettings sanitizeAudioSettings(const AudioSettings& settings);

} // namespace engine
