#pragma once
// Fonts: a TrueType/OpenType file found by resource path ("fonts/main" is fonts/main.ttf),
// shared per path and opened at each point size when first used.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

typedef struct _TTF_Font TTF_Font;

namespace engine {

class Font {
public:
    static constexpr const char* resourceKind = "font";
    /// The resource path of the app's text font.
    static constexpr const char* mainPath = "fonts/main";

    /// The font of `<path>.ttf` (or .otf), shared by path; nullptr (logged once per path)
    /// when missing. Thread-safe; the file is only opened when a size is first asked for.
    static std::shared_ptr<Font> load(std::string_view path);
    /// load(mainPath).
    static std::shared_ptr<Font> main() { return load(mainPath); }
    /// Drops every cached path (tests that change the resource roots).
    static void clearCache();

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& resourcePath() const { return path_; }
    /// Largest font size in pixels; scene files that ask for more are refused.
    static constexpr int maxSize = 512;

    /// The font at a size in pixels (clamped to 1..maxSize), owned by this Font; nullptr
    /// (logged once) when the file cannot be opened. Main thread only.
    TTF_Font* atSize(int pixels);

private:
    Font(std::string path, std::string file) : path_(std::move(path)), file_(std::move(file)) {}

    std::string path_;
    std::string file_;
    std::map<int, TTF_Font*> sizes_;
    bool failed_ = false;
};

} // namespace engine
