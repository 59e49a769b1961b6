#pragma once
#include "src/localisation/multilanguage_manager.h"

namespace Model {
/// The manager's current language index; English while there is no manager.
inline int currentLanguage() {
    MultilanguageManager* m = MultilanguageManager::instance.get();
    return m ? m->language() : MultilanguageManager::ENG;
}
} // namespace Model
