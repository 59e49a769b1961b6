/*
 * Exercises a keyed cache under its two holding policies: the default one, which hands out an
 * entry only while somebody outside still owns it, and the strong one, which owns entries until
 * clear(). Each test builds its own cache, so no state passes between tests. find() looks up, and
 * keep() stores and returns the object that won, so callers must go on with the returned pointer,
 * not the one they passed in.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/data/resource_cache.h"

using engine::CacheHold;
using engine::ResourceCache;

namespace {

struct Thing {
    int n = 0;
};

TEST(ResourceCacheTest, WeakCachesShareWhileInUseAndForgetWhatNobodyHolds) {
    ResourceCache<Thing> cache;
    EXPECT_EQ(cache.find("a"), nullptr);
    auto first = cache.keep("a", std::make_shared<Thing>(Thing{1}));
    EXPECT_EQ(cache.find("a"), first);
    // A second load of the same path while the first is alive gets the first.
    EXPECT_EQ(cache.keep("a", std::make_shared<Thing>(Thing{2})), first);
    // The losing Thing{2} was never taken into the cache, so this pointer is the last owner and
    // the reset frees the entry.
    first.reset();
    EXPECT_EQ(cache.find("a"), nullptr) << "nobody holds it: freed";
    auto again = cache.keep("a", std::make_shared<Thing>(Thing{3}));
    EXPECT_EQ(again->n, 3);
    EXPECT_EQ(cache.find("a"), again);
}

TEST(ResourceCacheTest, StrongCachesKeepUntilCleared) {
    ResourceCache<Thing, CacheHold::Strong> cache;
    cache.keep("a", std::make_shared<Thing>(Thing{1}));
    ASSERT_NE(cache.find("a"), nullptr);
    EXPECT_EQ(cache.keep("a", std::make_shared<Thing>(Thing{2}))->n, 1);
    EXPECT_EQ(cache.find("b"), nullptr);
    cache.clear();
    EXPECT_EQ(cache.find("a"), nullptr);
}

TEST(ResourceCacheTest, ReportsOncePerKeyUntilCleared) {
    ResourceCache<Thing> cache;
    EXPECT_TRUE(cache.firstReport("gone"));
    EXPECT_FALSE(cache.firstReport("gone"));
    EXPECT_TRUE(cache.firstReport("other"));
    cache.clear();
    EXPECT_TRUE(cache.firstReport("gone"));
}

TEST(ResourceCacheTest, ThreadsLoadingOnePathShareOneCopy) {
    ResourceCache<Thing> cache;
    std::vector<std::shared_ptr<Thing>> got(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            // Looking up and storing are separate steps, so several threads can miss and each
            // build a Thing. keep() must then return the first stored one to all of them. Each
            // thread writes its own slot of got, which needs no lock.
            auto hit = cache.find("p");
            got[i] = hit ? hit : cache.keep("p", std::make_shared<Thing>(Thing{i}));
        });
    for (auto& t : threads) t.join();
    for (auto& g : got) EXPECT_EQ(g, got[0]);
}

} // namespace
