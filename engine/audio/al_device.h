#pragma once
// Engine-internal: one open OpenAL device and context, shared by the audio system and the
// clip buffers uploaded to it. Clips hold it weakly, so a buffer made for a device that has
// since been closed is never touched again.

#include <AL/al.h>
#include <AL/alc.h>

#include <vector>

namespace engine::detail {

struct AlDevice {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    /// Every buffer made on this device that still exists (deleted on close).
    std::vector<ALuint> buffers;

    /// Makes this context the current one when it is not already (several worlds, each
    /// with its own audio system, may be alive at once).
    void makeCurrent();
    void forgetBuffer(ALuint buffer);
    /// Deletes the buffers, the context and the device.
    void close();
};

/// The context made current last (null when none).
ALCcontext*& currentAlContext();

} // namespace engine::detail
