/*
 * Reads a whole regular file into a string under a byte cap. The path is opened first, then type
 * and size are checked on the descriptor before any content is read. That size only sets the first
 * buffer: the loop finds the real length, and the cap is checked again afterwards.
 */
#include "engine/data/input_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

namespace engine {

bool isRegularInputFile(const std::filesystem::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> readInputFile(const std::filesystem::path& file, std::size_t maxBytes,
                                         std::string& error, InputFault* fault) {
    const std::string name = file.string();
    auto refuse = [&](InputFault why, std::string message) {
        if (fault) *fault = why;
        error = std::move(message);
        return std::nullopt;
    };
    if (fault) *fault = InputFault::None;
    // O_NONBLOCK: opening a FIFO with no writer would otherwise wait for one for ever.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return refuse(InputFault::Unreadable, fmt::format("{}: cannot be read ({})", name, std::strerror(errno)));
    }
    // Closes the descriptor on every return below; refusals build their message first, so close()
    // cannot change the errno they print.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // Asks the descriptor, not the path, so the checks hold for the very file being read even if
    // the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        return refuse(InputFault::Unreadable, fmt::format("{}: cannot be read ({})", name, std::strerror(errno)));
    }
    if (!S_ISREG(st.st_mode)) {
        return refuse(InputFault::NotRegular, fmt::format("{}: is not a regular file", name));
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        return refuse(InputFault::TooLarge, fmt::format("{}: is larger than {} bytes (the limit)", name, maxBytes));
    }
    // Back to blocking reads for a regular file; read up to the cap plus one byte, so a file
    // that grows while it is read is still refused rather than cut.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::string data;
    data.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t got = 0;
    for (;;) {
        // A 10-byte file gets 11 bytes, so the read that returns 0 still has room; if growth fills
        // all 11, the buffer becomes 4118, or maxBytes + 1 if smaller.
        if (got == data.size()) {
            if (data.size() > maxBytes) break;
            data.resize(std::min(maxBytes + 1, data.size() * 2 + 4096));
        }
        const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return refuse(InputFault::Unreadable, fmt::format("{}: cannot be read ({})", name, std::strerror(errno)));
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got > maxBytes) {
        return refuse(InputFault::TooLarge, fmt::format("{}: is larger than {} bytes (the limit)", name, maxBytes));
    }
    // Drops the unused tail, including when the file shrank after fstat().
    data.resize(got);
    return data;
}

} // namespace engine
