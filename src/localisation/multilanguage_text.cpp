/*
 * Ties a label to the language manager: start finds the label and registers the component,
 * onDestroy withdraws it, and updateText writes to whichever label was found.
 */
#include "src/localisation/multilanguage_text.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/text/label.h"
#include "src/localisation/multilanguage_manager.h"

namespace Model {

void MultilanguageText::registerType() {
    engine::registerType<MultilanguageText>("MultilanguageText").field("nameID", &MultilanguageText::nameID);
}

void MultilanguageText::start() {
    label_ = gameObject().getComponent<engine::Label>();
    if (!label_) worldLabel_ = gameObject().getComponent<engine::WorldLabel>();
    // A missing label is only logged; the component still registers, and updateText then changes
    // nothing.
    if (!label_ && !worldLabel_)
        engine::Log::error("{}: MultilanguageText: no Label or WorldLabel on the object", gameObject().name());
    if (MultilanguageManager* manager = MultilanguageManager::instance.get())
        manager->addMultilanguageText(this);
    else
        engine::Log::error("{}: MultilanguageText \"{}\": no language manager (the scene has no MainModel)",
                           gameObject().name(), nameID);
}

void MultilanguageText::onDestroy() {
    // The manager was given a bare pointer in start, so it has to be withdrawn before this object
    // goes. The manager itself may already be gone.
    if (MultilanguageManager* manager = MultilanguageManager::instance.get()) manager->removeMultilanguageText(this);
}

void MultilanguageText::updateText(const std::string& text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The pair becomes one character, so a, backslash, n, b shrinks from four to three. A
        // backslash at the very end or before another letter is kept as it is.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            shown.push_back('\n');
            ++i;
        } else {
            shown.push_back(text[i]);
        }
    }
    if (label_)
        label_->text = std::move(shown);
    else if (worldLabel_)
        worldLabel_->text = std::move(shown);
}

std::string MultilanguageText::currentText() const {
    if (label_) return label_->text;
    if (worldLabel_) return worldLabel_->text;
    return {};
}

} // namespace Model
