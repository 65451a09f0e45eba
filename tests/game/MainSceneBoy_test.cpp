// The boy's pictures are decoded ahead, off the frame: once the room has opened, his talks and his
// waiting play without reading a picture file, even while the texture cache is emptied by touches.
#include "Classes/MainScene.h"

#include <gmock/gmock.h>

#include <filesystem>

#include "engine/assets/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "tests/game/HubTestSupport.h"

using ::testing::EndsWith;
using ::testing::HasSubstr;

namespace {

constexpr stage::Vec2 kBoy{505, 387};

class MainSceneBoyTest : public hubtest::HubTest {
protected:
    MainSceneBoyTest() { game()->teach = false; }
    std::string boyPicture(MainScene* room) {
        stage::Texture2D* texture = room->getBoy()->getTexture();
        return texture ? texture->getPath() : "";
    }
    // Takes an animation's pictures off the disk: from now on only what was decoded ahead shows.
    void removePictures(const char* format, int count) {
        for (int n = 1; n <= count; ++n) std::filesystem::remove(resources() / stage::formatString(format, n));
    }
};

TEST_F(MainSceneBoyTest, TalksAndWaitingPlayFromPicturesDecodedAhead) {
    MainScene* room = showRoom();
    host().step(1);  // the decodes asked for on opening (the greeting, the waiting) complete
    removePictures("main/hi00%d.png", 33);
    removePictures("main/deng00%d.png", 20);
    host().takeNewLogLines();

    host().advance(1.05 + 0.1);  // the greeting, 0.1 s in
    EXPECT_THAT(boyPicture(room), EndsWith("main/hi002.png"));
    // Each talk asks for the next one's pictures as it starts; they are there a frame later.
    removePictures("main/kuai00%d.png", 39);
    host().tap(kBoy.x, kBoy.y);  // empties the texture cache and starts the happy talk
    host().step(6);
    EXPECT_THAT(boyPicture(room), EndsWith("main/kuai002.png"));
    removePictures("main/ni00%d.png", 21);
    pictures("main/hi00%d.png", oneTo(33));  // back for the greeting, the talk after the next
    host().tap(kBoy.x, kBoy.y);  // the you-come talk
    host().step(6);
    EXPECT_THAT(boyPicture(room), EndsWith("main/ni002.png"));
    host().advance(2.1 + 0.2);  // its 21 pictures, then the waiting
    EXPECT_THAT(boyPicture(room), HasSubstr("main/deng00"));
    host().advance(2.0);  // backwards, the second half of the wait
    EXPECT_THAT(boyPicture(room), HasSubstr("main/deng00"));
    for (const std::string& line : host().takeNewLogLines()) {
        EXPECT_THAT(line, ::testing::Not(HasSubstr("not found"))) << "a picture was read during play";
    }
    EXPECT_EQ(stage::TextureCache::getInstance().getTextureForKey("main/deng001.png"), nullptr)
        << "the boy's pictures are the room's, not the cache's";
}

TEST_F(MainSceneBoyTest, ATapBeforeThePicturesArriveStillPlaysTheTalk) {
    stage::TextureCache::getInstance().setDecodingPaused(true);
    MainScene* room = showRoom();
    host().advance(1.05 + 0.1);
    EXPECT_THAT(boyPicture(room), EndsWith("main/hi002.png")) << "loaded on the spot";
    stage::TextureCache::getInstance().setDecodingPaused(false);
}

}  // namespace
