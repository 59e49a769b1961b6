#pragma once
// A world with a tween system and a float that tweens write through a getter and a setter.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/services.h"
#include "engine/core/world.h"
#include "engine/tween/tweens.h"

namespace tween_test {

class TweenFixture : public ::testing::Test {
protected:
    engine::World world;
    engine::TweenSystem* tweens = engine::addDefaultServices(world, [] {
                                      engine::ServiceOptions o;
                                      o.input = o.physics = o.ui = false;
                                      return o;
                                  }()).tweens;
    float value = 0.0f;
    std::vector<std::string> events;

    /// A float tween of `value`, linear unless set otherwise.
    engine::TweenHandle floatTween(float end, float duration, const engine::Object* owner = nullptr) {
        return engine::tween::floatTo([this] { return value; }, [this](float v) { value = v; }, end, duration, owner)
            .setEase(engine::Ease::Linear);
    }
    /// Records "<what>" in `events` when called.
    engine::Callback<> note(std::string what) {
        return engine::Callback<>([this, what] { events.push_back(what); });
    }
    /// Steps frames of an exactly representable length, so cycle boundaries fall on frames.
    void frames(int n, double dt = 0.25) { world.stepFrames(n, dt); }
};

} // namespace tween_test
