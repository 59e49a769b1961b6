#pragma once
// LoadScreen: the logo screen. Half a second after the screen starts it asks the
// ChangeScene on the same object to move on (with its curtain and sound, if it has them)
// and then fires onHide. fade(alpha) sets the opacity of the logo and of every UI image
// below it, keeping their colours (for an animation that wants the logo to fade).

#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace engine {
class Image;
}
class ChangeScene;

class LoadScreen : public engine::Behaviour {
public:
    /// Registered as "LoadScreen": field "onHide"; method "fade" (the opacity, 0 to 1).
    static void registerType();

    static constexpr float kHideDelay = 0.5f;

    /// Fired right after the scene change has been requested.
    engine::Event onHide;

    void fade(float alpha);

    const std::vector<engine::Handle<engine::Image>>& imageChilds() const { return imageChilds_; }

protected:
    void start() override;

private:
    engine::Routine hide();

    engine::Color logoColor_ = engine::Color::white();
    engine::Handle<engine::Image> image_;
    std::vector<engine::Handle<engine::Image>> imageChilds_;
    engine::Color childColor_ = engine::Color::white();
    engine::Handle<ChangeScene> changeScene_;
};
