#pragma once
// A picture filling its RectTransform's rectangle, tinted by its colour. Without a sprite
// it is a plain rectangle of its colour.
//  - Simple: the sprite stretched over the rectangle (with preserveAspect: as large as fits,
//    centred, keeping the sprite's proportions).
//  - Sliced: the sprite cut into nine parts by sliceBorder pixels on every side; corners
//    keep their size (one canvas unit per sprite pixel), edges and middle stretch. Rounded
//    panels and buttons of any size come from one small picture.

#include <array>
#include <memory>

#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"

namespace engine {

enum class ImageType { Simple = 0, Sliced = 1 };
constexpr auto enumValues(ImageType) { return std::array{ImageType::Simple, ImageType::Sliced}; }

class Image : public Graphic {
public:
    /// Registered as "Image": sprite, imageType, sliceBorder, preserveAspect and the fields
    /// of "Graphic".
    static void registerType();

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void setSprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
    ImageType imageType = ImageType::Simple;
    /// Sprite pixels cut off on each side for Sliced.
    float sliceBorder = 0.0f;
    bool preserveAspect = false;

    void drawUi(RenderContext& context, const glm::mat4& toTarget) override;
    void listTextures(std::vector<Texture*>& out) const override;

private:
    std::shared_ptr<Sprite> sprite_;
};

} // namespace engine
