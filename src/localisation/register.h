#pragma once

/// Registers the localisation folder's component types: MultilanguageManager,
/// MultilanguageText, SpokenName.
void registerLocalisationTypes();
