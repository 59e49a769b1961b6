#pragma once
// Where a UI element sits beside a stage turned onto a portrait screen.
//
// A screen fitter that turns the main camera's view on a portrait screen (turnOnPortrait)
// turns only the stage: canvases stay upright, at the scale they have on the same screen
// held landscape, so that a grown-up reads them and every button keeps its size. A panel
// laid out across a landscape screen is then wider than the portrait one; PortraitPlacement
// gives its elements their portrait rectangle. Each field left out of the scene file keeps
// the element's own value (and is left to whatever else moves it). While the main camera is turned the element takes these values;
// when it is no longer turned (the phone turned back) it takes its own again.

#include <limits>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"

class PortraitPlacement : public engine::Behaviour {
public:
    /// Registered as "PortraitPlacement": fields "anchorMin", "anchorMax", "pivot",
    /// "anchoredPosition", "sizeDelta" (the RectTransform's, for a turned stage).
    static void registerType();

    static constexpr float kUnset = std::numeric_limits<float>::quiet_NaN();
    glm::vec2 anchorMin{kUnset}, anchorMax{kUnset}, pivot{kUnset}, anchoredPosition{kUnset}, sizeDelta{kUnset};

    void awake() override;
    void onEnable() override { follow(); }
    void update() override { follow(); }

private:
    struct Placement {
        glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    };
    /// Puts the element in the placement for the current turn, when that changed.
    void follow();
    engine::Handle<engine::RectTransform> rect_;
    Placement own_{};
    bool turned_ = false;
};
