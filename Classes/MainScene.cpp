// The main scene: the room (boy, props, room objects), the two lesson tables and the way back.
#include "Classes/MainScene.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "Classes/DataCollection.h"
#include "Classes/Game.h"
#include "Classes/GameXml.h"
#include "Classes/KaiChang.h"
#include "Classes/MenuKey.h"
#include "Classes/SceneListeners.h"
#include "Classes/SelectManager.h"
#include "Classes/TeachLayer.h"
#include "engine/actions/Actions.h"
#include "engine/assets/Animation.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrame.h"
#include "engine/assets/TextureCache.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Strings.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Transition.h"

namespace {

// ---- the room ----------------------------------------------------------------------------------------
constexpr stage::Vec2 kBackgroundAt{512.0f, 288.0f};
constexpr stage::Vec2 kBoyAt{505.0f, 387.0f};
constexpr int kBoyZ = 4;
constexpr const char* kBoyPicture = "main/ni001.png";
constexpr const char* kRoomMusic = "zhu.wav";
constexpr const char* kOpenSound = "s1.wav";    // a tap that opens something
constexpr const char* kButtonSound = "s5.wav";  // a table button
constexpr float kTransitionSeconds = 1.0f;
constexpr float kSparkleSmallScale = 0.8f;
constexpr float kSparklePulseSeconds = 0.5f;

// Props: dim and lit positions and the z-order, by story index.
struct PropPlace {
    stage::Vec2 dim, lit;
    int z;
};
constexpr PropPlace kPropPlaces[MainScene::kPropCount] = {
    {{139.0f, 353.0f}, {126.0f, 428.0f}, 4},
    {{157.0f, 226.0f}, {157.0f, 226.0f}, 3},
    {{482.0f, 120.0f}, {482.0f, 120.0f}, 6},
    {{778.0f, 226.0f}, {777.0f, 219.0f}, 3},
    {{859.0f, 423.0f}, {843.0f, 426.0f}, 2},
};

// Story indices of the stories the room objects depend on.
constexpr int kChameleon = 0;
constexpr int kTrain = 1;
constexpr int kMouse = 4;

// The boy's animations: picture formats and the frame numbers 1..count.
constexpr const char* kGreetingFormat = "main/hi00%d.png";
constexpr int kGreetingFrames = 33;
constexpr const char* kHappyFormat = "main/kuai00%d.png";
constexpr int kHappyFrames = 39;
constexpr const char* kYouComeFormat = "main/ni00%d.png";
constexpr int kYouComeFrames = 21;
constexpr const char* kWaitingFormat = "main/deng00%d.png";
constexpr int kWaitingFrames = 20;

// ---- the tables ------------------------------------------------------------------------------------
constexpr stage::Vec2 kShiZiButtonAt{74.0f, 89.0f};
constexpr stage::Vec2 kStoryButtonAt{944.0f, 93.0f};
constexpr const char* kShiZiButtonPicture = "button/button_shizi.png";
constexpr const char* kStoryButtonPicture = "button/button_story.png";
constexpr float kBobHeight = 10.0f;
constexpr float kBobSeconds = 0.5f;
constexpr float kTableWidth = 1024.0f;
constexpr float kShiZiTableHeight = 116.0f;
constexpr stage::Vec2 kMarkAt{111.0f, 67.0f};
constexpr stage::Color3B kLockedTint{175, 175, 175};
constexpr int kLockZ = 1;
constexpr int kNewZ = 3;

std::vector<int> framesOneTo(int count) {
    std::vector<int> numbers;
    for (int i = 1; i <= count; ++i) numbers.push_back(i);
    return numbers;
}

// One picture as a sprite frame of its whole texture.
stage::RefPtr<stage::SpriteFrame> wholePicture(const stage::RefPtr<stage::Texture2D>& texture) {
    return stage::SpriteFrame::createWithTexture(
        texture, stage::Rect(0.0f, 0.0f, static_cast<float>(texture->getPixelsWide()), static_cast<float>(texture->getPixelsHigh())));
}

// An animation of single picture files: `format` filled with each number, 0.1 s per picture. The
// pictures are loaded now (the texture cache is emptied often; the frames keep their textures).
// A missing picture is logged by the cache and left out.
stage::RefPtr<stage::Animation> pictureAnimation(const char* format, const std::vector<int>& numbers,
                                                 bool restoreOriginalFrame) {
    stage::RefPtr<stage::Animation> animation = stage::Animation::create({}, MainScene::kFrameSeconds, 1);
    for (int n : numbers) {
        stage::RefPtr<stage::Texture2D> texture = stage::TextureCache::getInstance().addImage(stage::formatString(format, n));
        if (texture) animation->addSpriteFrame(wholePicture(texture));
    }
    animation->setRestoreOriginalFrame(restoreOriginalFrame);
    return animation;
}

// The boy's talk animations in the order his count picks them (count % 3: 1 happy, 2 you-come, 0 the
// greeting), and his waiting animation.
struct BoyAnimationFiles {
    const char* format;
    int frames;
};
constexpr BoyAnimationFiles kGreetingFiles{kGreetingFormat, kGreetingFrames};
constexpr BoyAnimationFiles kHappyFiles{kHappyFormat, kHappyFrames};
constexpr BoyAnimationFiles kYouComeFiles{kYouComeFormat, kYouComeFrames};
constexpr BoyAnimationFiles kWaitingFiles{kWaitingFormat, kWaitingFrames};

// The talk the boy's count n picks (the first line of a run is the greeting).
BoyAnimationFiles talkFiles(int32_t n) {
    if (n == 0) return kGreetingFiles;
    switch (n % 3) {
        case 1: return kHappyFiles;
        case 2: return kYouComeFiles;
        default: return kGreetingFiles;
    }
}

// The boy's rotating line for his count n: w2, w3, w4, w1, ... from n = 1 on.
std::string rotatingLine() { return stage::formatString("w%d", Game::getInstance()->boyTalkCount % 4 + 1); }

void playEffect(const char* file) { stage::AudioEngine::getInstance()->playEffect(file, false, 1.0f, 0.0f, 1.0f); }

// The opening scene, sliding in from the top: the way back from the room.
void slideToOpeningScene() {
    DataCollection::exitPage("3");
    stage::RefPtr<stage::Scene> scene = stage::Scene::create();
    if (stage::RefPtr<KaiChang> opening = KaiChang::create()) scene->addChild(opening);
    stage::Director::getInstance()->replaceScene(stage::TransitionSlideInT::create(kTransitionSeconds, scene));
}

// The tutorial shortcut: the next hint, while the tutorial is active.
void teachNextHint() {
    if (Game::getInstance()->teach) TeachLayer::getInstance()->teach();
}

// While the tutorial is active: no spot while a table slides; after a table has slid back, the spot
// again on what is to be tapped now (see TeachLayer::teachAgain).
void teachHideSpot() {
    if (Game::getInstance()->teach) TeachLayer::getInstance()->hideSpot();
}
void teachHintAgain() {
    if (Game::getInstance()->teach) TeachLayer::getInstance()->teachAgain();
}

// Reads one table description; false (data untouched) when an attribute is missing.
bool readTableData(const TiXmlElement* element, int32_t type, TableData& data) {
    int count = 0;
    float height = 0.0f, width = 0.0f;
    const char* name = xmlAttribute(element, "name");
    if (!xmlIntAttribute(element, "count", count) || !xmlFloatAttribute(element, "height", height) ||
        !xmlFloatAttribute(element, "width", width) || !name) {
        return false;
    }
    data.type = type;
    data.count = std::max(count, 0);
    data.cellHeight = height;
    data.cellWidth = width;
    data.name = name;
    return true;
}

}  // namespace

// The boy's pictures decoded ahead on the texture cache's worker, by picture name. A Ref of its own, so
// that a decode finishing after the room has gone delivers into this and not into a dead scene.
class BoyPictures : public stage::Ref {
public:
    // Starts decoding every picture of `files` not held or on its way yet.
    void prepare(const BoyAnimationFiles& files) {
        for (int n = 1; n <= files.frames; ++n) {
            std::string name = stage::formatString(files.format, n);
            if (held_.count(name) || pending_.count(name)) continue;
            pending_.insert(name);
            stage::RefPtr<BoyPictures> self(this);
            stage::TextureCache::getInstance().prepareImageAsync(name, [self, name](stage::Texture2D* texture) {
                self->pending_.erase(name);
                if (texture && self->wanted(name)) self->held_[name] = texture;
            });
        }
    }
    // Keeps only the pictures of these animations (and lets later decodes of others fall away).
    void keepOnly(const std::vector<BoyAnimationFiles>& files) {
        wanted_.clear();
        for (const BoyAnimationFiles& f : files) {
            for (int n = 1; n <= f.frames; ++n) wanted_.insert(stage::formatString(f.format, n));
        }
        for (auto it = held_.begin(); it != held_.end();) it = wanted(it->first) ? std::next(it) : held_.erase(it);
    }
    stage::RefPtr<stage::Texture2D> find(const std::string& name) const {
        auto it = held_.find(name);
        return it == held_.end() ? nullptr : it->second;
    }

private:
    bool wanted(const std::string& name) const { return wanted_.count(name) > 0; }

    std::map<std::string, stage::RefPtr<stage::Texture2D>> held_;
    std::set<std::string> pending_;
    std::set<std::string> wanted_;
};

// The frame animation one room object plays.
struct MainScene::RoomAnimation {
    bool* busy;
    int kind;
    const char* firstPicture;
    const char* format;
    std::vector<int> numbers;
    stage::Vec2 position;
    int z;
    unsigned runs;
    const char* sound;  // null: none
};

// ---------------------------------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------------------------------
stage::RefPtr<MainScene> MainScene::create() { return stage::createWithInit<MainScene>(); }

MainScene::~MainScene() {
    // The tutorial's turn in this room is over, unless the overlay has already moved on to the next room.
    if (teachShown_ && Game::getInstance()->teach) {
        TeachLayer* overlay = TeachLayer::getInstance();
        if (overlay->getParent() == this) overlay->endTeach();
    }
}

bool MainScene::init() {
    if (!stage::Layer::init()) return false;
    Game* game = Game::getInstance();

    if (stage::RefPtr<stage::Sprite> background = stage::Sprite::create("main/main_bg.png")) {
        background->setPosition(kBackgroundAt);
        addChild(background, 1);
    }

    // The two table buttons.
    stage::RefPtr<stage::MenuItemImage> shiZi = stage::MenuItemImage::create(
        kShiZiButtonPicture, kShiZiButtonPicture, [this](stage::Ref* sender) { shiZiCallBack(sender); });
    shiZi->setPosition(kShiZiButtonAt);
    stage::RefPtr<stage::MenuItemImage> story = stage::MenuItemImage::create(
        kStoryButtonPicture, kStoryButtonPicture, [this](stage::Ref* sender) { storyCallBack(sender); });
    story->setPosition(kStoryButtonAt);
    shiZiButton = shiZi.get();
    storyButton = story.get();
    stage::RefPtr<stage::Menu> buttons = stage::Menu::create(shiZi, story);
    buttons->setPosition(stage::Vec2::ZERO);
    addChild(buttons, kButtonsZ);

    listeners::forTouches(this, &MainScene::touchBegan);
    listeners::forKeys(this, &MainScene::keyReleased);

    loadDataSource();

    // The tutorial waits at step 2 while the first story's page is still locked.
    if (game->teach && (game->teachStep != 2 || !game->lock[kChameleon])) {
        TeachLayer* overlay = TeachLayer::getInstance();
        // Still a child of a room that is on its way out: it moves here.
        if (overlay->getParent()) overlay->removeFromParentAndCleanup(true);
        addChild(overlay, kTeachZ);
        overlay->beginTeach();
        teachShown_ = true;
        teachNextHint();
    }

    initlizeDaoJu();
    initlizeMusic();
    initlizeBoy();

    runAction(stage::Sequence::create(stage::DelayTime::create(kFirstLineDelay),
                                      stage::CallFunc::create([this] { boyShuo(); })));
    scheduleUpdate();

    tableButtonShake(SHIZI_BUTTON);
    tableButtonShake(STORY_BUTTON);

    SelectManager::getInstance()->showButton(this, true);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Props
// ---------------------------------------------------------------------------------------------------
void MainScene::initlizeDaoJu() {
    initlizeDaoJu1();
    initlizeDaoJu2();
    initlizeDaoJu3();
    initlizeDaoJu4();
    initlizeDaoJu5();
}

void MainScene::initlizeDaoJu1() { initlizeDaoJu(0); }
void MainScene::initlizeDaoJu2() { initlizeDaoJu(1); }
void MainScene::initlizeDaoJu3() { initlizeDaoJu(2); }
void MainScene::initlizeDaoJu4() { initlizeDaoJu(3); }
void MainScene::initlizeDaoJu5() { initlizeDaoJu(4); }

void MainScene::initlizeDaoJu(int story) {
    Game* game = Game::getInstance();
    const bool lit = game->pass[static_cast<size_t>(story)];
    const PropPlace& place = kPropPlaces[story];
    stage::RefPtr<stage::Sprite> prop =
        stage::Sprite::create(stage::formatString(lit ? "main/main_daoju%d_1.png" : "main/main_daoju%d_0.png", story));
    // A missing picture (logged by the engine) leaves an empty prop in its place, so the room objects
    // that use the prop's box keep their index.
    if (!prop) prop = stage::Sprite::create();
    prop->setPosition(lit ? place.lit : place.dim);
    props.push_back(prop.get());
    addChild(prop, place.z);

    if (game->light[static_cast<size_t>(story)]) {
        daoJuLight(prop.get());
        // Saved at once: the prop sparkles on this visit only.
        game->light[static_cast<size_t>(story)] = false;
        game->saveData();
    }
}

void MainScene::daoJuLight(stage::Sprite* prop) {
    if (!prop) return;
    if (stage::RefPtr<stage::ParticleSystemQuad> sparkle = stage::ParticleSystemQuad::create("hua.plist")) {
        stage::Size size = prop->getContentSize();
        sparkle->setPosition(size.width * 0.5f, size.height * 0.5f);
        prop->addChild(sparkle, -1, kSparkleTag);
    }
    prop->stopAllActions();
    prop->runAction(stage::Sequence::create(stage::DelayTime::create(kSparkleSeconds),
                                            stage::CallFunc::create([this, prop] { daoJuDidLight(prop); })));
    prop->runAction(stage::RepeatForever::create(stage::Sequence::create(
        stage::ScaleTo::create(kSparklePulseSeconds, kSparkleSmallScale), stage::ScaleTo::create(kSparklePulseSeconds, 1.0f))));
}

void MainScene::daoJuDidLight(stage::Sprite* prop) {
    prop->setScale(1.0f);
    prop->stopAllActions();
    prop->removeChildByTag(kSparkleTag);
}

// ---------------------------------------------------------------------------------------------------
// Music and the boy
// ---------------------------------------------------------------------------------------------------
void MainScene::initlizeMusic() { Game::getInstance()->playBgSound(kRoomMusic); }

void MainScene::initlizeBoy() {
    stage::RefPtr<stage::Sprite> boy = stage::Sprite::create(kBoyPicture);
    if (!boy) return;  // logged by the engine: the boy's lines are still heard
    boy->setPosition(kBoyAt);
    boySprite = boy.get();
    addChild(boy, kBoyZ);
    boyPictures_ = stage::makeRef<BoyPictures>();
    prepareBoyPictures();
}

void MainScene::prepareBoyPictures() {
    if (!boyPictures_) return;
    const BoyAnimationFiles next = talkFiles(Game::getInstance()->boyTalkCount);
    boyPictures_->keepOnly({kWaitingFiles, next});
    boyPictures_->prepare(kWaitingFiles);
    boyPictures_->prepare(next);
}

stage::RefPtr<stage::Animation> MainScene::boyAnimation(const char* format, const std::vector<int>& numbers) {
    if (!boyPictures_) return pictureAnimation(format, numbers, true);
    stage::RefPtr<stage::Animation> animation = stage::Animation::create({}, kFrameSeconds, 1);
    for (int n : numbers) {
        std::string name = stage::formatString(format, n);
        stage::RefPtr<stage::Texture2D> texture = boyPictures_->find(name);
        // Not decoded yet (a tap right after the previous line): loaded now, as any room picture.
        if (!texture) texture = stage::TextureCache::getInstance().addImage(name);
        if (texture) animation->addSpriteFrame(wholePicture(texture));
    }
    animation->setRestoreOriginalFrame(true);
    return animation;
}

void MainScene::boyShuo() {
    Game* game = Game::getInstance();
    const int32_t n = game->boyTalkCount;
    idleTime = 0.0f;
    if (n == 0) {
        // The first line of the run; a prop announcement waits for the next one.
        dabbitshizi(true);
        stage::TextureCache::getInstance().removeAllTextures();
        prepareBoyPictures();
        return;
    }
    const int passed = static_cast<int>(std::count(game->pass.begin(), game->pass.end(), true));
    if (boySprite) boySprite->stopAllActions();
    switch (n % 3) {
        case 1: kuailechengzhang(); break;
        case 2: nilaige(); break;
        default: dabbitshizi(false); break;
    }
    stage::TextureCache::getInstance().removeAllTextures();
    prepareBoyPictures();
    if (game->newPropFlag) {
        game->newPropFlag = 0;
        // Cuts the line just started (a registry sound stops every effect); the animation goes on.
        game->playSound(stage::formatString("f%d", passed).c_str());
    }
}

void MainScene::talk(const std::string& line, const stage::RefPtr<stage::Animation>& animation) {
    Game* game = Game::getInstance();
    game->playSound(line.c_str());
    game->boyTalkCount += 1;
    if (!boySprite) return;
    boySprite->runAction(stage::Sequence::create(stage::Animate::create(animation),
                                                 stage::CallFunc::create([this] { dengdai(); })));
}

void MainScene::dabbitshizi(bool greeting) {
    talk(greeting ? std::string("dabbit") : rotatingLine(),
         boyAnimation(kGreetingFormat, framesOneTo(kGreetingFrames)));
}

void MainScene::kuailechengzhang() { talk(rotatingLine(), boyAnimation(kHappyFormat, framesOneTo(kHappyFrames))); }

void MainScene::nilaige() { talk(rotatingLine(), boyAnimation(kYouComeFormat, framesOneTo(kYouComeFrames))); }

void MainScene::dengdai() {
    if (!boySprite) return;
    boySprite->stopAllActions();
    std::vector<int> forwards = framesOneTo(kWaitingFrames);
    std::vector<int> backwards(forwards.rbegin(), forwards.rend());
    // Like every animation of the boy, each half puts back his earlier picture when it ends or is cut
    // off, so a tap during the wait leaves him showing his standing picture.
    boySprite->runAction(stage::RepeatForever::create(
        stage::Sequence::create(stage::Animate::create(boyAnimation(kWaitingFormat, forwards)),
                                stage::Animate::create(boyAnimation(kWaitingFormat, backwards)))));
}

void MainScene::update(float dt) {
    idleTime += dt;
    if (idleTime > kIdleSeconds) boyShuo();
}

// ---------------------------------------------------------------------------------------------------
// Touches in the room
// ---------------------------------------------------------------------------------------------------
bool MainScene::touchBegan(stage::Touch* touch, stage::Event* /*event*/) {
    stage::log("%s", stage::TextureCache::getInstance().getCachedTextureInfo().c_str());
    if (!buttonsReady) return false;

    // A touch beside an open table puts it away.
    auto outside = [touch](const stage::Sprite* table) {
        stage::Vec2 point = table->getParent()->convertToNodeSpace(touch->getLocation());
        return !table->getBoundingBox().containsPoint(point);
    };
    if (shiZiTableShown && shiZiTableNode && outside(shiZiTableNode)) shiZiTableDisapear();
    if (storyTableShown && storyTableNode && outside(storyTableNode)) storyTableDisapear();

    stage::Vec2 point = convertToNodeSpace(touch->getLocation());
    stage::TextureCache::getInstance().removeAllTextures();
    isTappedDianShi(point);
    isTappedMen(point);
    isTappedQiu(point);
    isTappedYiChu(point);
    isTappedChouTi(point);
    isTapBoy(point);
    return false;
}

bool MainScene::playRoomAnimation(const RoomAnimation& a) {
    stage::RefPtr<stage::Sprite> sprite = stage::Sprite::create(a.firstPicture);
    if (!sprite) return false;  // logged by the engine; the object stays tappable
    sprite->setPosition(a.position);
    addChild(sprite, a.z);
    *a.busy = true;
    if (a.sound) playEffect(a.sound);
    stage::RefPtr<stage::Animation> animation = pictureAnimation(a.format, a.numbers, false);
    animation->setLoops(a.runs);
    stage::Sprite* raw = sprite.get();
    const int kind = a.kind;
    sprite->runAction(stage::Sequence::create(stage::Animate::create(animation),
                                              stage::CallFunc::create([this, raw, kind] { dianShiEnd(raw, kind); })));
    return true;
}

bool MainScene::isTappedDianShi(stage::Vec2 point) {
    if (tvBusy || !props[kChameleon]->getBoundingBox().containsPoint(point)) return false;
    // The television looks different once the Chameleon story has lit it.
    const bool lit = Game::getInstance()->pass[kChameleon];
    return playRoomAnimation({&tvBusy, TELEVISION, lit ? "main/2kai0001.png" : "main/1kai0001.png",
                              lit ? "main/2kai000%d.png" : "main/1kai000%d.png", framesOneTo(8),
                              lit ? stage::Vec2{138.0f, 421.0f} : stage::Vec2{199.0f, 363.0f}, 10, 3, "s4.wav"});
}

bool MainScene::isTappedMen(stage::Vec2 point) {
    if (doorBusy || !stage::Rect(160.0f, 423.0f, 255.0f, 153.0f).containsPoint(point)) return false;
    std::vector<int> odd;
    for (int n = 1; n <= 37; n += 2) odd.push_back(n);
    return playRoomAnimation({&doorBusy, DOOR, "main/1kaimen001.png", "main/1kaimen00%d.png", odd,
                              {284.0f, 511.0f}, 2, 1, "s2.wav"});
}

bool MainScene::isTappedQiu(stage::Vec2 point) {
    if (ballBusy || Game::getInstance()->pass[kMouse]) return false;
    if (!stage::Rect(863.0f, 334.0f, 46.0f, 52.0f).containsPoint(point)) return false;
    return playRoomAnimation({&ballBusy, BALL, "main/qiu0001.png", "main/qiu000%d.png", framesOneTo(9),
                              {859.0f, 363.0f}, 2, 3, nullptr});
}

bool MainScene::isTappedChouTi(stage::Vec2 point) {
    if (drawerBusy || !Game::getInstance()->pass[kTrain]) return false;
    if (!props[kTrain]->getBoundingBox().containsPoint(point)) return false;
    return playRoomAnimation({&drawerBusy, DRAWER, "main/guikai001.png", "main/guikai00%d.png", framesOneTo(22),
                              {157.0f, 226.0f}, 3, 1, nullptr});
}

bool MainScene::isTappedYiChu(stage::Vec2 point) {
    if (wardrobeBusy || !Game::getInstance()->pass[kMouse]) return false;
    if (!props[kMouse]->getBoundingBox().containsPoint(point)) return false;
    return playRoomAnimation({&wardrobeBusy, WARDROBE, "main/cang0001.png", "main/cang000%d.png", framesOneTo(12),
                              {843.0f, 426.0f}, 2, 1, "s2.wav"});
}

bool MainScene::isTapBoy(stage::Vec2 point) {
    if (!boySprite || !boySprite->getBoundingBox().containsPoint(point)) return false;
    boySprite->stopAllActions();
    boyShuo();
    return true;
}

void MainScene::dianShiEnd(stage::Node* sprite, int kind) {
    switch (kind) {
        case TELEVISION: tvBusy = false; break;
        case DOOR: doorBusy = false; break;
        case BALL: ballBusy = false; break;
        case DRAWER: drawerBusy = false; break;
        case WARDROBE: wardrobeBusy = false; break;
        default: break;
    }
    if (sprite) sprite->removeFromParent();
}

bool MainScene::isBusy(int kind) const {
    switch (kind) {
        case TELEVISION: return tvBusy;
        case DOOR: return doorBusy;
        case BALL: return ballBusy;
        case DRAWER: return drawerBusy;
        case WARDROBE: return wardrobeBusy;
        default: return false;
    }
}

void MainScene::keyReleased(int key, stage::Event* /*event*/) {
    if (key == MENU_KEY) return;
    slideToOpeningScene();
}

// ---------------------------------------------------------------------------------------------------
// The tables: data and buttons
// ---------------------------------------------------------------------------------------------------
void MainScene::loadDataSource() {
    TiXmlDocument document;
    const TiXmlElement* root = parseGameXml(stage::FileUtils::getInstance().getStringFromFile(kTablesFile), document);
    const TiXmlElement* tables = root && root->FirstChildElement() ? root->FirstChildElement()->NextSiblingElement() : nullptr;
    const TiXmlElement* shiZi = tables ? tables->FirstChildElement() : nullptr;
    const TiXmlElement* story = shiZi ? shiZi->NextSiblingElement() : nullptr;
    if (!readTableData(shiZi, 0, shiZiTableData)) {
        stage::log("MainScene: %s lacks the character table (count, height, width, name); it stays empty", kTablesFile);
    }
    if (!readTableData(story, 1, storyTableData)) {
        stage::log("MainScene: %s lacks the story table (count, height, width, name); it stays empty", kTablesFile);
    }
    // One cell per character page: the lock and "new" flags exist for these only.
    if (shiZiTableData.count > Game::kPageCount) {
        stage::log("MainScene: the character table asks for %d cells; it shows the %d pages", shiZiTableData.count,
                   Game::kPageCount);
        shiZiTableData.count = Game::kPageCount;
    }
    // One cell per story: a cell past the last opens nothing, and a damaged count would size the
    // table (and its slide) by billions of cells.
    if (storyTableData.count > Game::kStoryCount) {
        stage::log("MainScene: the story table asks for %d cells; it shows the %d stories", storyTableData.count,
                   Game::kStoryCount);
        storyTableData.count = Game::kStoryCount;
    }
}

void MainScene::shiZiCallBack(stage::Ref* /*sender*/) {
    if (!buttonsReady) return;
    playEffect(kButtonSound);
    currentTable = shiZiTableData;
    if (shiZiTableShown) {
        shiZiTableDisapear();
        return;
    }
    if (storyTableShown) storyTableDisapear();
    if (!shiZiTableNode) createShiZiTable();
    shiZiTableApear();
}

void MainScene::storyCallBack(stage::Ref* /*sender*/) {
    if (!buttonsReady) return;
    playEffect(kButtonSound);
    currentTable = storyTableData;
    if (storyTableShown) {
        storyTableDisapear();
        return;
    }
    if (shiZiTableShown) shiZiTableDisapear();
    if (!storyTableNode) createStoryTable();
    storyTableApear();
}

stage::Sprite* MainScene::createTable(const char* background, stage::Vec2 backgroundAt, stage::Vec2 tableAt,
                                      float tableHeight, const char* stencil, stage::Vec2 stencilAt,
                                      stage::TableView*& tableOut) {
    stage::RefPtr<stage::Sprite> board = stage::Sprite::createWithSpriteFrameName(background);
    if (!board) board = stage::Sprite::create();  // logged by the engine; the cells still show
    board->setAnchorPoint({0.0f, 0.5f});
    board->setPosition(backgroundAt);

    stage::RefPtr<stage::TableView> table = stage::TableView::create(nullptr, {kTableWidth, tableHeight});
    table->setDirection(stage::ScrollView::Direction::HORIZONTAL);
    table->setPosition(tableAt);
    table->setDataSource(this);
    table->setDelegate(this);
    board->addChild(table);
    // Loaded once, from currentTable (the description of the button just pressed); the flags a cell
    // shows are read whenever it is (re)built.
    table->reloadData();
    tableOut = table.get();

    // The table seems to come out from behind its button: it is not drawn inside the button's shape.
    stage::RefPtr<stage::ClippingNode> clipper = stage::ClippingNode::create();
    if (stage::RefPtr<stage::Sprite> shape = stage::Sprite::create(stencil)) {
        shape->setPosition(stencilAt);
        clipper->setStencil(shape);
    }
    clipper->setInverted(true);
    clipper->setAlphaThreshold(0.0f);
    clipper->addChild(board);
    addChild(clipper, kTableZ);
    return board.get();
}

void MainScene::createShiZiTable() {
    shiZiTableNode = createTable("shizi_table_bg.png", {-644.0f, 80.0f}, {20.0f, 6.0f},
                                 kShiZiTableHeight, kStoryButtonPicture, {30.0f, 80.0f}, shiZiTable_);
}

void MainScene::createStoryTable() {
    storyTableNode = createTable("story_table_bg.png", {1024.0f, 80.0f}, {70.0f, 3.0f},
                                 storyTableData.cellHeight, kShiZiButtonPicture, {994.0f, 80.0f}, storyTable_);
}

// ---------------------------------------------------------------------------------------------------
// The tables: slides and bobbing
// ---------------------------------------------------------------------------------------------------
float MainScene::storySlideDistance() const {
    return static_cast<float>(storyTableData.count + 1) * storyTableData.cellWidth + kStorySlideExtra;
}

void MainScene::slideTable(stage::Sprite* table, float dx, void (MainScene::*done)()) {
    if (!table) return;
    // What the tutorial's spot lay on is on the move; the spot shows again when the slide is over.
    teachHideSpot();
    table->runAction(stage::Sequence::create(stage::MoveBy::create(kSlideSeconds, {dx, 0.0f}),
                                             stage::CallFunc::create([this, done] { (this->*done)(); })));
}

void MainScene::shiZiTableApear() {
    tableButtonStopShake(SHIZI_BUTTON);
    buttonsReady = false;
    shiZiTableShown = true;
    slideTable(shiZiTableNode, kShiZiSlide, &MainScene::shiZiTableDidApear);
}

void MainScene::shiZiTableDisapear() {
    buttonsReady = false;
    shiZiTableShown = false;
    slideTable(shiZiTableNode, -kShiZiSlide, &MainScene::shiZiTableDidDisapear);
}

void MainScene::storyTableApear() {
    tableButtonStopShake(STORY_BUTTON);
    buttonsReady = false;
    storyTableShown = true;
    slideTable(storyTableNode, -storySlideDistance(), &MainScene::storyTableDidApear);
}

void MainScene::storyTableDisapear() {
    buttonsReady = false;
    storyTableShown = false;
    slideTable(storyTableNode, storySlideDistance(), &MainScene::storyTableDidDisapear);
}

void MainScene::shiZiTableDidApear() {
    teachNextHint();
    buttonsReady = true;
}

void MainScene::storyTableDidApear() {
    teachNextHint();
    buttonsReady = true;
}

void MainScene::shiZiTableDidDisapear() {
    tableButtonShake(SHIZI_BUTTON);
    // A table that slid back (a touch beside it, or its button) leaves the child its button to tap.
    teachHintAgain();
    buttonsReady = true;
}

void MainScene::storyTableDidDisapear() {
    tableButtonShake(STORY_BUTTON);
    teachHintAgain();
    buttonsReady = true;
}

void MainScene::tableButtonShake(int which) {
    stage::MenuItem* button = which == STORY_BUTTON ? storyButton : shiZiButton;
    if (!button) return;
    button->runAction(stage::RepeatForever::create(stage::Sequence::create(
        stage::MoveBy::create(kBobSeconds, {0.0f, kBobHeight}), stage::MoveBy::create(kBobSeconds, {0.0f, -kBobHeight}))));
}

void MainScene::tableButtonStopShake(int which) {
    stage::MenuItem* button = which == STORY_BUTTON ? storyButton : shiZiButton;
    if (!button) return;
    button->stopAllActions();
    button->setPosition(which == STORY_BUTTON ? kStoryButtonAt : kShiZiButtonAt);
}

// ---------------------------------------------------------------------------------------------------
// The tables: cells
// ---------------------------------------------------------------------------------------------------
std::ptrdiff_t MainScene::numberOfCellsInTableView(stage::TableView* /*table*/) { return currentTable.count; }

stage::Size MainScene::cellSizeForTable(stage::TableView* /*table*/) {
    return {currentTable.cellWidth, currentTable.cellHeight};
}

stage::RefPtr<stage::TableViewCell> MainScene::tableCellAtIndex(stage::TableView* table, std::ptrdiff_t idx) {
    stage::RefPtr<stage::TableViewCell> cell = table->dequeueCell();
    if (!cell) cell = stage::TableViewCell::create();

    cell->removeChildByTag(kCellPictureTag);
    stage::RefPtr<stage::Sprite> picture =
        stage::Sprite::createWithSpriteFrameName(stage::formatString("%s%ld.png", currentTable.name.c_str(), static_cast<long>(idx)));
    if (picture) {
        picture->setAnchorPoint(stage::Vec2::ZERO);
        picture->setPosition(stage::Vec2::ZERO);
        cell->addChild(picture, 0, kCellPictureTag);
    }
    cell->removeChildByTag(kLockTag);
    if (currentTable.type != 0) return cell;

    // Character pages: locked ones are grey with a lock; unlocked ones never opened say "new".
    Game* game = Game::getInstance();
    const bool isPage = idx >= 0 && idx < Game::kPageCount;
    const bool locked = isPage && game->lock[static_cast<size_t>(idx)];
    const bool opened = isPage && game->in[static_cast<size_t>(idx)];
    if (locked) {
        if (picture) picture->setColor(kLockedTint);
        if (stage::RefPtr<stage::Sprite> mark = stage::Sprite::createWithSpriteFrameName("main_lock.png")) {
            mark->setPosition(kMarkAt);
            cell->addChild(mark, kLockZ, kLockTag);
        }
    }
    cell->removeChildByTag(kNewTag);
    if (isPage && !opened && !locked) {
        if (stage::RefPtr<stage::Sprite> mark = stage::Sprite::createWithSpriteFrameName("main_tanhao.png")) {
            mark->setPosition(kMarkAt);
            cell->addChild(mark, kNewZ, kNewTag);
        }
    }
    return cell;
}

bool MainScene::isTableOut(const stage::TableView* table) const {
    if (table && table == shiZiTable_) return shiZiTableShown;
    if (table && table == storyTable_) return storyTableShown;
    return false;
}

void MainScene::tableCellTouched(stage::TableView* table, stage::TableViewCell* cell) {
    if (!cell) return;
    const std::ptrdiff_t idx = cell->getIdx();
    // Only a cell of the table that is out, and only one of its own cells, opens a lesson: a table
    // sliding away (or hidden behind its button) is served from the other table's description.
    if (!isTableOut(table) || idx < 0 || idx >= currentTable.count) return;
    Game* game = Game::getInstance();
    if (currentTable.type == 0) {
        if (idx >= Game::kPageCount || game->lock[static_cast<size_t>(idx)]) return;  // locked: not even a sound
        enterShiZi(static_cast<int>(idx));
    } else {
        enterStory(static_cast<int>(idx));
    }
    game->saveData();
}

void MainScene::enterStory(int index) {
    playEffect(kOpenSound);
    Game* game = Game::getInstance();
    SceneType target = SCENE_NONE;
    switch (index) {
        case 0:
            if (game->teach) {
                game->teachStep = 2;
                game->saveData();
            }
            target = SCENE_CHAMELEON1;
            break;
        case 1: target = SCENE_DONGWU; break;
        case 2: target = SCENE_DOCTOR1; break;
        case 3: target = SCENE_APPLE1; break;
        case 4: target = SCENE_MOUSE1; break;
        default: return;
    }
    game->loadingScene(target);
}

void MainScene::enterShiZi(int index) {
    Game* game = Game::getInstance();
    if (index >= 0 && index < Game::kPageCount) game->in[static_cast<size_t>(index)] = true;
    game->saveData();
    playEffect(kOpenSound);
    SceneType target = SCENE_NONE;
    switch (index) {
        case 0:
            if (game->teach) {
                // The tutorial ends with the first character page.
                game->teach = false;
                game->teachStep = 0;
                game->saveData();
            }
            target = SCENE_PAGE1;
            break;
        case 1: target = SCENE_PAGE2; break;
        case 2: target = SCENE_PAGE3; break;
        case 3: target = SCENE_PAGE4; break;
        case 4: target = SCENE_PAGE5; break;
        default: return;
    }
    game->loadingScene(target);
}
