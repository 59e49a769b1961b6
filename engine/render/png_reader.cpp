/*
 * Decodes a PNG into the caller's pixels in two possible ways. readRgba() opens the file, takes a
 * read buffer from the thread's Scratch and hands both to decode(), whose libpng callbacks draw
 * their memory from that same Scratch and their bytes from Source. A plain file is finished there;
 * a NotPlain outcome starts again from the file's path in readSimplified(). Scratch is reset
 * between the two, after decode() has destroyed its libpng state.
 */
#include "engine/render/png_reader.h"

#include <png.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

namespace engine::png_reader {
namespace {

// One picture's working memory: taken from the thread's block in order, and from the heap
// once the block is used up. What is taken from the block comes back with the whole picture
// (reset()); what came from the heap goes back when libpng frees it, or at reset().
class Scratch {
public:
    ~Scratch() {
        reset();
        std::free(block_);
    }

    // Sizes are rounded up to a multiple of 16, so each piece starts aligned: a request for 100
    // bytes takes 112, and the next piece begins 112 further on.
    void* take(std::size_t n) {
        n = (n + alignment - 1) & ~(alignment - 1);
        if (!block_) block_ = static_cast<std::byte*>(std::malloc(scratchBytes));
        // used_ never exceeds scratchBytes, so this subtraction cannot wrap. When malloc gave no
        // block, requests fall through to the heap.
        if (block_ && n <= scratchBytes - used_) {
            void* p = block_ + used_;
            last_ = used_;
            used_ += n;
            return p;
        }
        // The list link sits in front of the caller's memory. Extra is padded to 16 bytes, so the
        // address after it keeps the alignment malloc gave.
        auto* extra = static_cast<Extra*>(std::malloc(sizeof(Extra) + n));
        if (!extra) return nullptr;
        extra->next = extra_;
        extra_ = extra;
        return extra + 1;
    }

    void give(void* p) {
        if (!p) return;
        auto* at = static_cast<std::byte*>(p);
        if (block_ && at >= block_ && at < block_ + scratchBytes) {
            // Only one step can be undone: last_ then equals used_, and the piece before it stays
            // taken until reset().
            if (at == block_ + last_) used_ = last_; // the latest piece: its room is used again
            return;
        }
        // Walking by the address of each link lets the first entry be unhooked like any other.
        for (Extra** link = &extra_; *link; link = &(*link)->next)
            if (*link + 1 == p) {
                Extra* extra = *link;
                *link = extra->next;
                std::free(extra);
                return;
            }
    }

    void reset() {
        while (extra_) {
            Extra* next = extra_->next;
            std::free(extra_);
            extra_ = next;
        }
        // The block itself is kept for the thread's next picture; only the destructor frees it.
        used_ = last_ = 0;
    }

private:
    static constexpr std::size_t alignment = 16;
    struct alignas(alignment) Extra {
        Extra* next;
    };
    std::byte* block_ = nullptr;
    std::size_t used_ = 0, last_ = 0;
    Extra* extra_ = nullptr;
};

// One Scratch per thread needs no lock, and is destroyed when its thread ends.
Scratch& threadScratch() {
    thread_local Scratch scratch;
    return scratch;
}

// A null result is passed on to libpng, which treats it as out of memory.
png_voidp takeMemory(png_structp png, png_alloc_size_t n) {
    return static_cast<Scratch*>(png_get_mem_ptr(png))->take(n);
}

void giveMemory(png_structp png, png_voidp p) { static_cast<Scratch*>(png_get_mem_ptr(png))->give(p); }

// The file, read through a buffer that is part of the picture's working memory.
struct Source {
    int fd = -1;
    std::byte* buffer = nullptr;
    // The unread bytes are buffer[at] up to buffer[filled]; equal values mean that a refill is
    // due.
    std::size_t size = 0, at = 0, filled = 0;
    char message[256] = {};
};

constexpr std::size_t bufferBytes = 16 * 1024;

// libpng requires its error handler not to return. The text is copied into Source, cut to 255
// characters if longer, because Source outlives the libpng state that decode() destroys after the
// jump.
void fail(png_structp png, png_const_charp message) {
    auto* source = static_cast<Source*>(png_get_error_ptr(png));
    std::snprintf(source->message, sizeof source->message, "%s", message ? message : "unknown error");
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// Serves requests of any size across refills: with a full 16384-byte buffer, a request for 20000
// copies 16384 bytes, reads again and copies the other 3616.
void readFile(png_structp png, png_bytep out, png_size_t n) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    while (n > 0) {
        if (source->at == source->filled) {
            ssize_t got;
            do got = ::read(source->fd, source->buffer, source->size);
            while (got < 0 && errno == EINTR);
            // png_error() does not return, so got is positive below and the conversion to an
            // unsigned size holds.
            if (got <= 0) png_error(png, got == 0 ? "the file ends too soon" : "the file cannot be read");
            source->at = 0;
            source->filled = static_cast<std::size_t>(got);
        }
        const std::size_t part = std::min(n, source->filled - source->at);
        std::memcpy(out, source->buffer + source->at, part);
        source->at += part;
        out += part;
        n -= part;
    }
}

enum class Outcome { Done, Failed, NotPlain };

// The decoding proper. Between setjmp and a libpng error nothing here owns anything that
// needs a destructor: an error jumps back into this function.
Outcome decode(Source& source, Scratch& scratch, int width, int height, std::uint8_t* pixels, int pitch,
               png_uint_32& foundWidth, png_uint_32& foundHeight) {
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &source, fail, ignoreWarning, &scratch,
                                               takeMemory, giveMemory);
    if (!png) {
        std::snprintf(source.message, sizeof source.message, "out of memory");
        return Outcome::Failed;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(source.message, sizeof source.message, "out of memory");
        return Outcome::Failed;
    }
    // Errors from here on land in this branch. png and info were set before setjmp and are not
    // changed until they are destroyed, so their values still hold after the jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Outcome::Failed;
    }
    png_set_read_fn(png, &source, readFile);
    png_read_info(png, info);
    // Stored through the references at once, so that readRgba() can still report the size found
    // after a later failure.
    foundWidth = png_get_image_width(png, info);
    foundHeight = png_get_image_height(png, info);
    const int depth = png_get_bit_depth(png, info);
    const int type = png_get_color_type(png, info);
    const bool plain = depth <= 8 && png_get_interlace_type(png, info) == PNG_INTERLACE_NONE &&
                       !png_get_valid(png, info, PNG_INFO_gAMA | PNG_INFO_sRGB | PNG_INFO_iCCP | PNG_INFO_cHRM);
    // The plain test decides first: a file that is neither plain nor the right size returns
    // NotPlain, and readSimplified() makes its own size check.
    if (!plain || foundWidth != static_cast<png_uint_32>(width) || foundHeight != static_cast<png_uint_32>(height)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return plain ? Outcome::Failed : Outcome::NotPlain;
    }
    // Every kind of 8-bit file becomes RGBA: palettes and grey expanded, transparency to alpha,
    // opaque where the file has no alpha.
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    // Scales the values as well as widening them: a 1-bit sample of 1 becomes 255.
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // A palette type has no alpha bit, and its transparency comes from tRNS; without this second
    // test such a file would get alpha twice.
    if (!(type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    // A row of 100 pixels must be exactly 400 bytes. png_read_row() writes a whole row unchecked,
    // and readRgba() has only made sure that pitch holds width * 4.
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4)
        png_error(png, "unexpected row size after conversion to RGBA");
    // One pass is enough because interlaced files were turned away above. The cast makes the row
    // offset a size_t product, which does not overflow as an int would on a large picture.
    for (int y = 0; y < height; ++y) png_read_row(png, pixels + static_cast<std::size_t>(y) * pitch, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return Outcome::Done;
}

// Any other file: libpng's simplified reader, which also converts colour spaces.
std::string readSimplified(const std::string& file, int width, int height, void* pixels, int pitch) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return image.message;
    if (static_cast<int>(image.width) != width || static_cast<int>(image.height) != height) {
        std::string error = fmt::format("it changed size since it was loaded ({}x{}, now {}x{})", width, height,
                                        image.width, image.height);
        png_image_free(&image);
        return error;
    }
    // Set after the header is read, since that step fills in the file's own format.
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_finish_read(&image, nullptr, pixels, pitch, nullptr)) return image.message;
    return {};
}

} // namespace

std::string readRgba(const std::string& file, int width, int height, void* pixels, int pitch) {
    if (width <= 0 || height <= 0 || !pixels || pitch < width * 4) return "no room for its pixels";
    Scratch& scratch = threadScratch();
    Source source;
    source.fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); // a pipe put in its place cannot block
    if (source.fd < 0) return std::strerror(errno);
    source.size = bufferBytes;
    // Taken before libpng asks for anything, so the buffer lies at the start of the block and
    // stays valid until reset().
    source.buffer = static_cast<std::byte*>(scratch.take(bufferBytes));
    png_uint_32 foundWidth = 0, foundHeight = 0;
    Outcome outcome = source.buffer ? decode(source, scratch, width, height, static_cast<std::uint8_t*>(pixels), pitch,
                                             foundWidth, foundHeight)
                                    : Outcome::Failed;
    ::close(source.fd);
    // source.buffer is dead from here on; the message lives in Source itself and survives.
    scratch.reset();
    if (outcome == Outcome::NotPlain) return readSimplified(file, width, height, pixels, pitch);
    if (outcome == Outcome::Done) return {};
    const bool resized =
        foundWidth != static_cast<png_uint_32>(width) || foundHeight != static_cast<png_uint_32>(height);
    // A width of 0 means the header was never read, so the message explains the failure. If 64x64
    // was expected and 128x64 found, the size change is reported instead.
    if (foundWidth != 0 && resized)
        return fmt::format("it changed size since it was loaded ({}x{}, now {}x{})", width, height, foundWidth,
                           foundHeight);
    // The message is still empty when the read buffer could not be taken, as decode() never ran.
    return source.message[0] ? source.message : "out of memory";
}

} // namespace engine::png_reader
