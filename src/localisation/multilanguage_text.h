#pragma once
// A localised label: placed beside a text label (the screen-space Label, else the
// world-space WorldLabel), it shows the catalogue text of `nameID` in the current language
// from its first frame and follows every language change until it is destroyed.

#include <string>

#include "engine/core/component.h"

namespace engine {
class Label;
class WorldLabel;
} // namespace engine

namespace Model {

class MultilanguageText : public engine::Behaviour {
public:
    /// Registered as "MultilanguageText": field "nameID".
    static void registerType();

    /// The catalogue key whose text the label shows.
    std::string nameID;

    /// Sets the label's text, with every backslash-n pair turned into a line break.
    void updateText(const std::string& text);
    /// The label's text now (empty without a label).
    std::string currentText() const;

    void start() override;
    void onDestroy() override;

private:
    // Found at start; a label destroyed on its own afterwards reads empty here.
    engine::Handle<engine::Label> label_;
    engine::Handle<engine::WorldLabel> worldLabel_;
};

} // namespace Model
