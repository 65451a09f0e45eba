// TextureCache: synchronous caching by full path, asynchronous loads completing on the main thread in
// request order, removal that spares textures still held, the log description, and shutdown with
// loads in flight.
#include <gtest/gtest.h>

#include "engine/assets/FileUtils.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/base/TaskQueue.h"

#include <thread>

#include "tests/support/TempDir.h"
#include "tests/support/TestPictures.h"

using stage::test::greyPng;
using namespace stage;

namespace {

class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        write("a.png", greyPng(4, 2, 10));
        write("b.png", greyPng(2, 2, 20));
        write("pics/c.png", greyPng(1, 3, 30));
        write("broken.png", std::vector<uint8_t>{0x89, 'P', 'N', 'G', 1, 2, 3});
        FileUtils::destroyInstance();
        FileUtils::getInstance().setResourceRoot(root_);
        FileUtils::getInstance().addSearchPath("pics");
        TextureCache::destroyInstance();
        mainThreadTasks().runPending();
    }
    void TearDown() override {
        TextureCache::destroyInstance();
        mainThreadTasks().runPending();
        FileUtils::destroyInstance();
    }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) { dir_.write(name, bytes); }
    TextureCache& cache() { return TextureCache::getInstance(); }

    stage::test::TempDir dir_{"zg_texcache"};
    std::string root_ = dir_.path();
};

}  // namespace

TEST_F(TextureCacheTest, SynchronousLoadsAreCachedByFullPath) {
    RefPtr<Texture2D> a = cache().addImage("a.png");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->getPixelsWide(), 4);
    EXPECT_EQ(a->getPath(), root_ + "/a.png");
    EXPECT_EQ(cache().addImage("a.png"), a);
    EXPECT_EQ(cache().addImage(root_ + "/a.png"), a) << "the same file under its full path is the same texture";
    EXPECT_EQ(cache().getTextureForKey("a.png"), a);
    EXPECT_EQ(cache().getTextureForKey(root_ + "/a.png"), a);
    EXPECT_EQ(cache().addImage("c.png")->getPath(), root_ + "/pics/c.png");
    EXPECT_EQ(cache().getTextureCount(), 2u);

    ScopedLogCapture capture;
    EXPECT_FALSE(cache().addImage("missing.png"));
    EXPECT_TRUE(capture.contains("TextureCache: image not found: missing.png"));
    EXPECT_FALSE(cache().addImage("broken.png"));
    EXPECT_TRUE(capture.contains("Image: cannot decode " + root_ + "/broken.png"));
    EXPECT_FALSE(cache().getTextureForKey("b.png")) << "look-ups never load";
    EXPECT_EQ(cache().getTextureCount(), 2u);
}

TEST_F(TextureCacheTest, AsyncCompletionsRunOnTheMainThreadInRequestOrder) {
    const std::thread::id mainThread = std::this_thread::get_id();
    RefPtr<Texture2D> cachedB = cache().addImage("b.png");

    // Names cycling through: decoded, missing, already cached, broken, decoded from a search path.
    const char* names[] = {"a.png", "missing.png", "b.png", "broken.png", "c.png"};
    struct Completion {
        int index;
        Texture2D* texture;
        bool onMainThread;
    };
    std::vector<Completion> completions;
    ScopedLogCapture capture;

    // The worker is held before its first decode, so the missing and cached requests are ready first;
    // they must still wait for the decode requested before them.
    cache().setDecodingPaused(true);
    const int kRequests = 25;
    for (int i = 0; i < kRequests; ++i) {
        cache().addImageAsync(names[i % 5], [&completions, i, mainThread](Texture2D* t) {
            completions.push_back({i, t, std::this_thread::get_id() == mainThread});
        });
    }
    EXPECT_EQ(cache().pendingAsyncCount(), size_t(kRequests));
    mainThreadTasks().runPending();
    EXPECT_TRUE(completions.empty()) << "nothing may complete ahead of the first, still undecoded, request";

    cache().setDecodingPaused(false);
    cache().waitForAsyncLoads();
    EXPECT_TRUE(completions.empty()) << "completions run only when the main thread drains its queue";
    mainThreadTasks().runPending();

    ASSERT_EQ(completions.size(), size_t(kRequests));
    EXPECT_EQ(cache().pendingAsyncCount(), 0u);
    RefPtr<Texture2D> a = cache().getTextureForKey("a.png");
    RefPtr<Texture2D> c = cache().getTextureForKey("c.png");
    ASSERT_TRUE(a && c) << "async results go into the cache";
    Texture2D* expected[] = {a.get(), nullptr, cachedB.get(), nullptr, c.get()};
    for (int i = 0; i < kRequests; ++i) {
        EXPECT_EQ(completions[i].index, i);
        EXPECT_EQ(completions[i].texture, expected[i % 5]) << "request " << i << " (" << names[i % 5] << ")";
        EXPECT_TRUE(completions[i].onMainThread);
    }
    EXPECT_TRUE(capture.contains("TextureCache: image not found: missing.png"));
    EXPECT_TRUE(capture.contains("TextureCache: cannot load " + root_ + "/broken.png"));
    EXPECT_EQ(cache().getTextureCount(), 3u) << "five requests of a.png decoded into one texture";
}

TEST_F(TextureCacheTest, CachedNameCompletesAtTheNextDrainNotDuringTheRequest) {
    RefPtr<Texture2D> a = cache().addImage("a.png");
    Texture2D* got = nullptr;
    int calls = 0;
    cache().addImageAsync("a.png", [&](Texture2D* t) {
        got = t;
        ++calls;
        // A request made from inside a completion is answered at the following drain.
        cache().addImageAsync("a.png", [&](Texture2D*) { ++calls; });
    });
    EXPECT_EQ(calls, 0);
    mainThreadTasks().runPending();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, a.get());
    EXPECT_EQ(cache().pendingAsyncCount(), 1u);
    mainThreadTasks().runPending();
    EXPECT_EQ(calls, 2);
}

TEST_F(TextureCacheTest, RemovingUnusedTexturesSparesTheOnesStillHeld) {
    RefPtr<Texture2D> held = cache().addImage("a.png");
    cache().addImage("b.png");
    cache().addImage("c.png");
    ASSERT_EQ(cache().getTextureCount(), 3u);

    cache().removeUnusedTextures();
    EXPECT_EQ(cache().getTextureCount(), 1u);
    EXPECT_EQ(cache().getTextureForKey("a.png"), held);
    EXPECT_FALSE(cache().getTextureForKey("b.png"));

    cache().removeAllTextures();
    EXPECT_EQ(cache().getTextureCount(), 0u);
    ASSERT_EQ(held->getReferenceCount(), 1u) << "the holder's texture outlives the cache entry";
    EXPECT_EQ(held->getPixels().size(), 4u * 2 * 4);
    RefPtr<Texture2D> reloaded = cache().addImage("a.png");
    EXPECT_NE(reloaded, held) << "after removal a load makes a new texture";

    cache().removeTexture(reloaded);
    EXPECT_FALSE(cache().getTextureForKey("a.png"));
    cache().addImage("b.png");
    cache().removeTextureForKey("b.png");
    EXPECT_EQ(cache().getTextureCount(), 0u);
}

TEST_F(TextureCacheTest, DescribesTheCachedTexturesForTheLog) {
    RefPtr<Texture2D> held = cache().addImage("a.png");
    cache().addImage("c.png");
    std::string info = cache().getCachedTextureInfo();
    EXPECT_NE(info.find("\"" + root_ + "/a.png\" 4x2 rc=2 32 bytes\n"), std::string::npos) << info;
    EXPECT_NE(info.find("\"" + root_ + "/pics/c.png\" 1x3 rc=1 12 bytes\n"), std::string::npos) << info;
    EXPECT_NE(info.find("2 textures, 44 bytes"), std::string::npos) << info;
    cache().removeAllTextures();
    EXPECT_EQ(cache().getCachedTextureInfo(), "0 textures, 0 bytes (0.00 MB)");
}

// A host that settles every frame's decodes keeps running while a test holds the worker: waiting
// returns with the held requests still queued, and they complete once decoding goes on.
TEST_F(TextureCacheTest, WaitingWhileDecodingIsPausedReturnsAndLeavesTheRequestsQueued) {
    int calls = 0;
    cache().setDecodingPaused(true);
    cache().addImageAsync("a.png", [&calls](Texture2D*) { ++calls; });
    cache().waitForAsyncLoads();
    mainThreadTasks().runPending();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(cache().pendingAsyncCount(), 1u);

    cache().setDecodingPaused(false);
    cache().waitForAsyncLoads();
    mainThreadTasks().runPending();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(cache().pendingAsyncCount(), 0u);
}

TEST_F(TextureCacheTest, ShutdownWithLoadsInFlightDropsThemCleanly) {
    int calls = 0;
    cache().setDecodingPaused(true);
    for (int i = 0; i < 10; ++i) cache().addImageAsync(i % 2 ? "a.png" : "b.png", [&calls](Texture2D*) { ++calls; });
    cache().addImageAsync("missing.png", [&calls](Texture2D*) { ++calls; });
    TextureCache::destroyInstance();  // joins the held worker
    // Tasks the old instance posted may still be queued; they must find nothing to deliver.
    mainThreadTasks().runPending();
    EXPECT_EQ(calls, 0);

    // The next instance works normally.
    Texture2D* got = nullptr;
    cache().addImageAsync("a.png", [&got](Texture2D* t) { got = t; });
    cache().waitForAsyncLoads();
    mainThreadTasks().runPending();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->getPixelsHigh(), 2);
}

TEST_F(TextureCacheTest, ExitWithADecodeInFlightJoinsTheWorkerFirst) {
    // exit() while the worker is still decoding: the cache must stop and join its worker while the
    // statics are torn down. A worker left joinable ends in std::terminate, one left running in a
    // crash or a hang; either fails the exit code check.
    // The picture is big enough that its decode is still running when exit() starts.
    const int side = 1024;
    std::vector<uint8_t> noise(size_t(side) * side);
    uint32_t x = 12345;
    for (uint8_t& v : noise) v = static_cast<uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
    std::vector<uint8_t> bytes = stage::test::pngOf(side, side, PNG_FORMAT_GRAY, noise);
    ASSERT_FALSE(bytes.empty());
    write("big.png", bytes);

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            for (int i = 0; i < 4; ++i) {
                TextureCache::getInstance().addImageAsync(i % 2 ? "big.png" : root_ + "/big.png", [](Texture2D*) {});
            }
            std::exit(0);  // static destructors run while the worker decodes
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(TextureCacheTest, PreparedPicturesGoOnlyToTheirCompletionInRequestOrder) {
    RefPtr<Texture2D> cachedB = cache().addImage("b.png");
    std::vector<std::pair<std::string, RefPtr<Texture2D>>> got;
    auto record = [&got](const char* name) {
        return [&got, name](Texture2D* t) { got.emplace_back(name, RefPtr<Texture2D>(t)); };
    };
    cache().setDecodingPaused(true);
    cache().prepareImageAsync("a.png", record("a"));
    cache().addImageAsync("c.png", record("c"));
    cache().prepareImageAsync("b.png", record("b"));
    cache().setDecodingPaused(false);
    cache().waitForAsyncLoads();
    mainThreadTasks().runPending();

    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].first, "a");
    EXPECT_EQ(got[1].first, "c");
    EXPECT_EQ(got[2].first, "b");
    ASSERT_TRUE(got[0].second);
    EXPECT_EQ(got[0].second->getPixelsWide(), 4);
    EXPECT_FALSE(cache().getTextureForKey("a.png")) << "a prepared picture is not cached";
    EXPECT_EQ(got[0].second->getReferenceCount(), 1u) << "only its user holds it";
    EXPECT_EQ(cache().getTextureForKey("c.png"), got[1].second) << "an added one still is";
    EXPECT_EQ(got[2].second, cachedB) << "a picture already cached is shared";
    EXPECT_EQ(cache().getTextureCount(), 2u);
}
