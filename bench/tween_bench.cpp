// Cost of one frame of 10,000 running float tweens (in-out sine), in our tween engine and
// in tweeny stepping the same 10,000 tweens with the same curve, measured in one run on one
// machine; and the cost of making one tween. Our tweens also do what tweeny's do not: each
// watches its owner object's life, loops (endless yoyo), and writes through a setter.
//
// The two sides are measured in alternating batches and each figure is the median of its
// batches, so drifts of the machine (clock, other load) hit both alike.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <tweeny/tweeny.h>

#include "engine/app/services.h"
#include "engine/core/world.h"
#include "engine/tween/tweens.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTweens = 10000;
constexpr int kBatches = 31;
constexpr int kFramesPerBatch = 40;
constexpr float kFrame = 1.0f / 60.0f;
// Long enough that no tween reaches its end during the run: both sides stay mid-curve.
constexpr float kDurationSeconds = 3600.0f;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <class F>
double secondsOf(F&& f) {
    const auto start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

volatile float sink; // keeps the compiler from dropping results nobody reads

} // namespace

int main() {
    engine::World world;
    engine::ServiceOptions services;
    services.input = services.physics = services.ui = false;
    engine::TweenSystem* system = engine::addDefaultServices(world, std::move(services)).tweens;
    system->reserve(kTweens);

    std::vector<engine::GameObject*> owners;
    owners.reserve(kTweens);
    for (int i = 0; i < kTweens; ++i) owners.push_back(world.createObject("tweened"));
    std::vector<float> ours(kTweens, 0.0f), theirs(kTweens, 0.0f);

    auto makeOurs = [&] {
        for (int i = 0; i < kTweens; ++i) {
            float* v = &ours[static_cast<std::size_t>(i)];
            engine::tween::floatTo([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, kDurationSeconds, owners[i])
                .setEase(engine::Ease::InOutSine)
                .setLoops(-1, engine::LoopKind::Yoyo);
        }
    };
    using Tweeny = tweeny::tween<float>;
    std::vector<Tweeny> tweeny;
    tweeny.reserve(kTweens);
    auto makeTheirs = [&] {
        tweeny.clear();
        for (int i = 0; i < kTweens; ++i)
            tweeny.push_back(tweeny::from(0.0f)
                                 .to(1.0f)
                                 .during(static_cast<int>(kDurationSeconds * 1000.0f))
                                 .via(tweeny::easing::sinusoidalInOut));
    };
    const int frameMs = static_cast<int>(kFrame * 1000.0f + 0.5f);

    // Making tweens (into a warm pool: the first round grows nothing either, thanks to reserve).
    std::vector<double> createOurs, createTheirs;
    for (int round = 0; round < 9; ++round) {
        system->killAll();
        system->advance(0.0f); // recycles the removed slots
        createOurs.push_back(secondsOf(makeOurs) / kTweens);
        createTheirs.push_back(secondsOf(makeTheirs) / kTweens);
    }
    system->advance(kFrame); // first update: every tween reads its start value

    // Updating, in alternating batches.
    std::vector<double> updateOurs, updateTheirs;
    for (int batch = 0; batch < kBatches; ++batch) {
        updateOurs.push_back(secondsOf([&] {
            for (int f = 0; f < kFramesPerBatch; ++f) system->advance(kFrame);
        }) / kFramesPerBatch);
        updateTheirs.push_back(secondsOf([&] {
            for (int f = 0; f < kFramesPerBatch; ++f)
                for (int i = 0; i < kTweens; ++i)
                    theirs[static_cast<std::size_t>(i)] = tweeny[static_cast<std::size_t>(i)].step(frameMs);
        }) / kFramesPerBatch);
    }
    sink = ours[kTweens / 2] + theirs[kTweens / 2];
    if (system->activeCount() != static_cast<std::size_t>(kTweens)) {
        std::fprintf(stderr, "bench_tween: %zu tweens running, expected %d\n", system->activeCount(), kTweens);
        return 1;
    }

    const double oursUs = median(updateOurs) * 1e6, theirsUs = median(updateTheirs) * 1e6;
    std::printf("tween update 10000 in-out sine, ours (us/frame): %.1f\n", oursUs);
    std::printf("tween update 10000 in-out sine, tweeny (us/frame): %.1f\n", theirsUs);
    std::printf("tween update per tween, ours (ns): %.2f\n", oursUs * 1e3 / kTweens);
    std::printf("tween update per tween, tweeny (ns): %.2f\n", theirsUs * 1e3 / kTweens);
    std::printf("tween create one, ours (ns): %.1f\n", median(createOurs) * 1e9);
    std::printf("tween create one, tweeny (ns): %.1f\n", median(createTheirs) * 1e9);
    std::printf("tween update ratio (ours/tweeny): %.2f\n", oursUs / theirsUs);
    return 0;
}
