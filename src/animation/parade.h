#pragma once
// A line of walkers that comes in from just beyond the right edge of the view, one after
// another: each time its object is enabled (a minigame opening), every walker stops, is
// placed one sprite width beyond the right edge (TakeOutGameObject::Right) and its first
// way-point is moved there too, so every later lap starts from the same spot; then the
// walkers set off `spacing` seconds apart. The walkers' FollowPoints should not play on
// awake (this starts them) and should restart from their first point after a lap.
//
// Trace: "parade.walk" {object, x} when a walker sets off (x its world x).

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

class FollowPoints;

class Parade : public engine::Behaviour {
public:
    /// Registered as "Parade": fields walkers, spacing.
    static void registerType();

    /// In walking order.
    std::vector<engine::Handle<FollowPoints>> walkers;
    /// Seconds between one walker setting off and the next.
    float spacing = 2.5f;

    void onEnable() override;

    /// Places the walkers beyond the right edge and sets them off one after another.
    engine::Routine walkIn();

private:
    void placeAll();
};
