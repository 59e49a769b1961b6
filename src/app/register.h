#pragma once

/// Registers the app folder's component types: MainModel, PolicyScroll.
void registerAppTypes();
