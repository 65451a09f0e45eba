// The Apple episodes' shared parts: the world's screen edges, apples under the finger, the number.
#include "Classes/AppleLayer.h"

#include "engine/actions/Actions.h"
#include "engine/assets/Animation.h"
#include "engine/assets/SpriteFrame.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Strings.h"
#include "engine/input/Touch.h"
#include "engine/physics/Physics.h"

namespace {

// Runs the apple counting that the episodes share. A touch is matched to an apple by its box, a
// released apple falls through its physics body, and progress picks both the number picture and
// its voice. showNumberAt raises numberShowing_ and numberDidAppear lowers it, which holds back
// endWhenReady in between. setPhyWorld must supply the world before addScreenEdges runs.
constexpr stage::Size kScreenSize{1024.0f, 576.0f};
constexpr float kScreenBorder = 3.0f;
constexpr float kNumberGrowSeconds = 1.0f;
constexpr float kNumberHoldSeconds = 0.5f;
constexpr int kNumberActionTag = 31;

}  // namespace

AppleLayer::AppleLayer(int number, bool quietLock)
    : StoryLayer({kAppleStory, {SCENE_APPLE1, SCENE_APPLE2, SCENE_APPLE3}, number}) {
    settings.quietLock = quietLock;
}

// The pointer is stored first so that initlizeWorld can already use physicsWorld. A null world is
// stored too, but builds nothing.
void AppleLayer::setPhyWorld(stage::PhysicsWorld* world) {
    physicsWorld = world;
    if (world) initlizeWorld();
}

void AppleLayer::endWhenReady() {
    if (progress < kAppleCount || isGuideOut() || numberShowing_ || ending_) return;
    // Set before gameOver so that a later or nested call returns at the check above; nothing
    // clears it again.
    ending_ = true;
    gameOver();
}

void AppleLayer::addScreenEdges() {
    stage::RefPtr<stage::Node> edges = stage::Node::create();
    edges->setPosition(kScreenCentre);
    addChild(edges, 0, 0);
    physicsWorld->addBody(edges.get(),
                          stage::PhysicsBody::createEdgeBox(kScreenSize, stage::PHYSICSBODY_MATERIAL_DEFAULT, kScreenBorder));
}

int AppleLayer::isTapApple(stage::Touch* touch) {
    const stage::Vec2 point = convertToNodeSpace(touch->getLocation());
    for (size_t i = 0; i < apples.size(); ++i) {
        // Where boxes overlap the lower index wins, whichever apple is drawn on top.
        if (apples[i]->getBoundingBox().containsPoint(point)) return static_cast<int>(i);
    }
    return -1;
}

stage::PhysicsBody* AppleLayer::bodyOf(const stage::Node* node) const {
    return physicsWorld ? physicsWorld->getBody(node) : nullptr;
}

void AppleLayer::dropWithBody(stage::Sprite* apple) {
    // Without a world or a body the apple stays where it is.
    if (stage::PhysicsBody* body = bodyOf(apple)) {
        body->setDynamic(true);
        body->setVelocity(kDropVelocity);
    }
}

// progress must already hold the new count: 3 shows apple_number3.png and plays number3.
void AppleLayer::showNumberAt(stage::Vec2 at, int z) {
    const std::string frame = stage::formatString(kNumberFrame, progress);
    if (!numberSprite) {
        stage::RefPtr<stage::Sprite> number = createSprite(frame.c_str());
        numberSprite = number.get();
        addChild(number, z);
    }
    numberSprite->setSpriteFrame(frame);
    numberSprite->setPosition(at);
    numberSprite->setScale(0.0f);
    // A second count in the same frame starts the number again: one entrance, one end.
    numberSprite->stopAllActionsByTag(kNumberActionTag);
    stage::RefPtr<stage::FiniteTimeAction> appear = sequenceOf(
        {stage::ScaleTo::create(kNumberGrowSeconds, 1.0f), stage::DelayTime::create(kNumberHoldSeconds),
         callBack([this] { numberDidAppear(); })});
    // The tag lets the next call find and stop this run. A stopped run never reaches
    // numberDidAppear, so numberShowing_ stays true until the newer run ends.
    appear->setTag(kNumberActionTag);
    numberSprite->runAction(appear);
    numberShowing_ = true;
    Game::getInstance()->playSound(stage::formatString(kNumberVoice, progress).c_str());
}

void AppleLayer::numberDidAppear() {
    numberShowing_ = false;
    if (progress < kAppleCount) unlockedTouch();  // after the tenth the closing keeps touch shut
    // Scale 0 hides the picture but keeps the sprite for the next count.
    numberSprite->setScale(0.0f);
}

// last is included: 1 to 3 gives three files, and a first above last gives none.
stage::RefPtr<stage::Animation> AppleLayer::pictureAnimation(const char* format, int first, int last, float delay) {
    std::vector<std::string> files;
    for (int i = first; i <= last; ++i) files.push_back(stage::formatString(format, i));
    return pictureAnimation(files, delay);
}

stage::RefPtr<stage::Animation> AppleLayer::pictureAnimation(const std::vector<std::string>& files, float delay) {
    stage::RefPtr<stage::Animation> animation = stage::Animation::create({}, delay, 1);
    for (const std::string& file : files) {
        stage::RefPtr<stage::Texture2D> texture = stage::TextureCache::getInstance().addImage(file);
        if (!texture) continue;  // logged by the cache; the animation skips that picture
        animation->addSpriteFrame(stage::SpriteFrame::createWithTexture(
            texture, stage::Rect(0.0f, 0.0f, static_cast<float>(texture->getPixelsWide()),
                                 static_cast<float>(texture->getPixelsHigh()))));
    }
    return animation;
}
