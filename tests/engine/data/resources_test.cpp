/*
 * Builds a temporary tree with two roots, registers them and looks texts up by path without
 * extension. The files must be in place before the lookups. A lookup that finds nothing, or is
 * given a malformed path, yields an empty optional instead of throwing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/data/resources.h"

using namespace engine;
namespace fs = std::filesystem;

TEST(ResourcesTest, LookupByPathWithoutExtensionGameBeforeModel) {
    // The process id keeps test runs that go on at the same time out of each other's folders.
    fs::path root = fs::temp_directory_path() / ("tinyband-res-" + std::to_string(::getpid()));
    fs::path second = root / "second";
    fs::create_directories(root / "Game");
    fs::create_directories(root / "Model");
    fs::create_directories(second);
    std::ofstream(root / "Model" / "texts.xml") << "model";
    std::ofstream(root / "Model" / "only.json") << "model only";
    std::ofstream(root / "Game" / "texts.xml") << "game";
    std::ofstream(second / "extra.txt") << "from the second root";
    Resources::setRoots({root, second});

    std::string found;
    EXPECT_EQ(Resources::loadTextGameFirst("texts", &found), "game");
    // found receives the folder that won plus the name, still without the extension.
    EXPECT_EQ(found, "Game/texts");
    EXPECT_EQ(Resources::loadTextGameFirst("only", &found), "model only");
    EXPECT_EQ(found, "Model/only");
    EXPECT_EQ(Resources::loadText("extra"), "from the second root");
    EXPECT_FALSE(Resources::loadText("missing").has_value());
    EXPECT_FALSE(Resources::loadTextGameFirst("missing").has_value());

    // These paths climb upwards, are absolute, are empty, or hold a doubled or backward slash;
    // each must be refused before it can name a file.
    for (const char* bad : {"../etc/passwd", "/etc/passwd", "Game/../../x", "", "a//b", "a\\b"})
        EXPECT_FALSE(Resources::findFile(bad, {""}).has_value()) << bad;
    fs::remove_all(root);
}
