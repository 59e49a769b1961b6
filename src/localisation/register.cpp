/*
 * Calls each component's own registerType, so a new component in this folder needs its call added
 * here.
 */
#include "src/localisation/register.h"

#include "src/localisation/multilanguage_manager.h"
#include "src/localisation/multilanguage_text.h"
#include "src/localisation/spoken_name.h"

void registerLocalisationTypes() {
    Model::MultilanguageManager::registerType();
    Model::MultilanguageText::registerType();
    SpokenName::registerType();
}
