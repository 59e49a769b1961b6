#pragma once
// The empty GameUI component that game screens carry.

#include "engine/core/component.h"

class GameUI : public engine::Behaviour {
public:
    /// Registered as "GameUI"; no fields, no behaviour.
    static void registerType();
};
