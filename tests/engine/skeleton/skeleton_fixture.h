#pragma once
// Skeleton files written into a temporary resource root, with a small picture for slots.

#include <gtest/gtest.h>
#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/data/resources.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/skeleton/skeleton_data.h"

namespace tbtest {

namespace fs = std::filesystem;

/// An arm: "root" at the origin, "upper" 1 unit right of it, "hand" 1 unit further; a
/// 10x10-pixel (0.1-unit) slot on the hand. "wave" turns the upper arm 0 -> 90 degrees in
/// 1 s and back by 2 s (looping); "reach" moves the root 2 units up in 1 s and holds
/// (not looping); "steps" holds the upper arm at 0 then 45 degrees.
inline const char* armSkeleton = R"({
  "format": 1,
  "bones": [
    {"name": "root"},
    {"name": "upper", "parent": "root", "position": [1, 0]},
    {"name": "hand", "parent": "upper", "position": [1, 0]}
  ],
  "slots": [{"name": "hand", "bone": "hand", "sprite": "sprites/dot"}],
  "animations": {
    "wave": {"bones": {"upper": {"rotate": [{"time": 0, "value": 0}, {"time": 1, "value": 90}, {"time": 2, "value": 0}]}}},
    "reach": {"loop": false, "bones": {"root": {"translate": [{"time": 0, "value": [0, 0]}, {"time": 1, "value": [0, 2]}]}}},
    "steps": {"duration": 2, "bones": {"upper": {"rotate": [{"time": 0, "value": 0, "curve": "stepped"}, {"time": 1, "value": 45}]}}}
  }
})";

class SkeletonFiles : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("tb_skeleton_test_" + std::to_string(::getpid()));
        fs::create_directories(root / "sprites");
        fs::create_directories(root / "skeletons");
        writePng("sprites/dot", 10, 10);
        write("skeletons/arm.json", armSkeleton);
        previousRoots = engine::Resources::roots();
        engine::Resources::setRoots({root});
        clearCaches();
    }
    void TearDown() override {
        engine::Resources::setRoots(previousRoots);
        clearCaches();
        fs::remove_all(root);
    }
    static void clearCaches() {
        engine::SkeletonData::clearCache();
        engine::Sprite::clearCache();
        engine::Texture::clearCache();
    }
    void writePng(const std::string& path, int w, int h) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 0, 0, 255));
        ASSERT_EQ(IMG_SavePNG(s, (root / (path + ".png")).string().c_str()), 0);
        SDL_FreeSurface(s);
    }
    void write(const std::string& path, const std::string& text) { std::ofstream(root / path) << text; }

    fs::path root;
    std::vector<fs::path> previousRoots;
};

} // namespace tbtest
