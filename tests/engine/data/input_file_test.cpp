/*
 * Checks the two stages that guard input data. readInputFile returns the text of a regular file up
 * to a size cap, or nothing and a message that names the file; parseStrictJson throws
 * StrictJsonError for JSON that is ambiguous, out of range or nested too deeply. The file tests
 * work in a temporary directory that is made and removed around each test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/data/input_file.h"
#include "engine/data/strict_json.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class InputFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs at the same time apart. remove_all then clears what an
        // earlier process with the same id may have left.
        dir = fs::temp_directory_path() / ("tinyband-input-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(InputFileTest, OnlyRegularFilesWithinTheCapAreRead) {
    std::ofstream(dir / "ok.json") << "12345";
    // One byte over the cap of 100 that the loop passes.
    std::ofstream(dir / "big.json") << std::string(101, 'x');
    // No writer ever opens this pipe, so a plain blocking open for reading would hang the test.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_directories(dir / "folder");
    fs::create_symlink(dir / "ok.json", dir / "link.json");

    struct Case {
        fs::path file;
        const char* error; // empty: read
    };
    const Case cases[] = {
        {dir / "ok.json", ""},
        {dir / "link.json", ""},
        {dir / "big.json", "is larger than 100 bytes (the limit)"},
        {dir / "fifo", "is not a regular file"}, // and it does not wait for a writer
        {dir / "folder", "is not a regular file"},
        {"/dev/zero", "is not a regular file"},
        {dir / "gone.json", "cannot be read (No such file or directory)"},
    };
    const auto start = std::chrono::steady_clock::now();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        std::string error;
        auto text = readInputFile(c.file, 100, error);
        if (*c.error == 0) {
            ASSERT_TRUE(text) << error;
            EXPECT_EQ(*text, "12345");
        } else {
            EXPECT_FALSE(text);
            EXPECT_EQ(error, c.file.string() + ": " + c.error);
        }
        // This check looks at the kind of file and not its size, so big.json passes although
        // reading it is refused. The link passes because its target is a regular file.
        EXPECT_EQ(isRegularInputFile(c.file), c.file.filename() == "big.json" || *c.error == 0);
    }
    // The bound is generous because it is there to catch a blocked open or an endless read, not to
    // measure speed.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "nothing blocks";
}

TEST(StrictJsonTest, RefusesWhatTheLibraryWouldAcceptSilently) {
    // 65 brackets are one over the limit. The million brackets are never closed, so the expected
    // message shows that depth is checked while reading, before the missing end matters. The
    // explicit length of 5 keeps the NUL inside the text.
    const std::pair<std::string, std::string> refused[] = {
        {R"({"a": 1, "a": 2})", R"(duplicate key "a")"},
        {R"({"x": {"a": 1, "b": {}, "a": 1}})", R"(duplicate key "a")"},
        {std::string("{}\0{}", 5), "a NUL byte at offset 2"},
        {"[1e400]", "a number out of range"},
        {std::string(65, '[') + std::string(65, ']'), "nested deeper than 64 levels"},
        {std::string(1000000, '['), "nested deeper than 64 levels"},
    };
    for (const auto& [text, message] : refused) {
        // Cut short because one of the texts is a million characters long.
        SCOPED_TRACE(text.substr(0, 40));
        try {
            parseStrictJson(text);
            // Reached only when nothing was thrown; without it an accepted text would pass
            // unnoticed.
            ADD_FAILURE() << "accepted";
        } catch (const StrictJsonError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
    // The same key in sibling objects, and exactly the deepest nesting allowed, are fine.
    EXPECT_NO_THROW(parseStrictJson(R"([{"a": 1}, {"a": 2}, {"b": {"a": 3}}])"));
    EXPECT_NO_THROW(parseStrictJson(std::string(64, '[') + std::string(64, ']')));
    // Text after a complete value is refused too.
    EXPECT_THROW(parseStrictJson("{} x"), StrictJsonError);
}

} // namespace
