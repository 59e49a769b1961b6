/*
 * Switches OpenAL contexts only when needed, by remembering the last one in a process-wide
 * pointer, and closes a device in dependency order: buffers, context, device.
 */
#include "engine/audio/al_device.h"

#include <algorithm>

namespace engine::detail {

ALCcontext*& currentAlContext() {
    static ALCcontext* current = nullptr;
    return current;
}

void AlDevice::makeCurrent() {
    if (context && currentAlContext() != context) {
        alcMakeContextCurrent(context);
        currentAlContext() = context;
    }
}

void AlDevice::forgetBuffer(ALuint buffer) {
    auto it = std::find(buffers.begin(), buffers.end(), buffer);
    if (it != buffers.end()) buffers.erase(it);
}

void AlDevice::close() {
    if (context) {
        makeCurrent();
        if (!buffers.empty()) alDeleteBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
        buffers.clear();
        alcMakeContextCurrent(nullptr);
        // Without this reset, a later context allocated at the same address would be taken for
        // current and never made so.
        currentAlContext() = nullptr;
        alcDestroyContext(context);
        context = nullptr;
    }
    if (device) {
        alcCloseDevice(device);
        device = nullptr;
    }
}

} // namespace engine::detail
