// HelloWorld: the character page's layout, choosing and carrying, the atlas loading, the hop onto
// the board and the mode buttons (see HelloWorld.h).
#include "Classes/HelloWorld.h"

#include <algorithm>
#include <cmath>

#include "Classes/BiHuaLayer.h"
#include "Classes/BianXing.h"
#include "Classes/Game.h"
#include "Classes/HuaHua.h"
#include "Classes/MenuKey.h"
#include "Classes/PageModeParts.h"
#include "Classes/SceneListeners.h"
#include "Classes/SelectManager.h"
#include "engine/actions/Actions.h"
#include "engine/assets/Animation.h"
#include "engine/assets/AnimationCache.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Strings.h"
#include "engine/input/Touch.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/Scale9Sprite.h"

namespace {

using stage::RefPtr;
using stage::Vec2;

constexpr const char* kPageFolders[] = {"scene/yanse", "scene/dongwu", "scene/qiguan", "scene/shuzi", "scene/dongzuo"};

constexpr const char* kCarriedSheet = "zituo_page%d";   // .plist and .png
constexpr const char* kAtlasPicture = "page%d_zi%d_%d.png";
constexpr const char* kAtlasFrames = "page%d_zi%d_%d.plist";
constexpr const char* kThumbnailBack = "zi_bg_page.png";
constexpr const char* kBoardPicture = "kuang_page.png";
constexpr const char* kBallPicture = "qiu.png";
constexpr const char* kRefreshHint = "refresh_page%d_3.png";
constexpr const char* kSubStepPicture = "substep_page%d.png";
constexpr const char* kAddStepPicture = "addstep_page%d.png";
// A mode button's three pictures, by index: greyed, available, current.
constexpr const char* kModePictures[3] = {"anniu%d_page%d_3.png", "anniu%d_page%d_1.png", "anniu%d_page%d_2.png"};

constexpr int kCarriedSlot = 0;
constexpr int kThumbnailSlot = 5;

std::string buttonPicture(const char* format) { return stage::formatString(format, HelloWorld::kButtonPicturesPage); }

// The frames of an animation slot, from the sprite-frame cache; frames the cache lacks are logged by
// it and left out.
RefPtr<stage::Animation> slotAnimation(const config_ani& slot, float secondsPerFrame) {
    RefPtr<stage::Animation> animation = stage::Animation::create({}, secondsPerFrame, 1);
    for (int i = 0; i < slot.ani_num; ++i) {
        if (RefPtr<stage::SpriteFrame> frame =
                stage::SpriteFrameCache::getInstance().getSpriteFrameByName(aniFrameName(slot.ani_path, i))) {
            animation->addSpriteFrame(frame);
        }
    }
    return animation;
}

// The whole-duration slots (0 and 5): ani_delay spread over the frames.
float perFrameOfWhole(const config_ani& slot) { return slot.ani_num > 0 ? slot.ani_delay / static_cast<float>(slot.ani_num) : 0.0f; }

}  // namespace

int HelloWorld::currentPage = 1;
int HelloWorld::currentZi = 0;
int HelloWorld::voice_tag = 0;
int HelloWorld::loadedSourceCount = 0;

const char* HelloWorld::pageFolder(int page) {
    return page >= 1 && page <= 5 ? kPageFolders[page - 1] : "";
}

// ---- creation -------------------------------------------------------------------------------------

stage::RefPtr<stage::Scene> HelloWorld::createScene(int page) {
    RefPtr<stage::Scene> scene = stage::Scene::create();
    if (RefPtr<HelloWorld> layer = create(page)) scene->addChild(layer);
    return scene;
}

stage::RefPtr<HelloWorld> HelloWorld::create(int page) {
    RefPtr<HelloWorld> layer(new HelloWorld(page));
    if (!layer->init()) return nullptr;
    return layer;
}

HelloWorld::HelloWorld(int page) {
    currentPage = page;
    // The page folders are search paths from launch on; appending one at every visit would make the
    // list grow for as long as the game runs.
    const std::string folder = pageFolder(page);
    stage::FileUtils& files = stage::FileUtils::getInstance();
    const std::vector<std::string> paths = files.getSearchPaths();
    if (!folder.empty() && std::find(paths.begin(), paths.end(), folder) == paths.end()) files.addSearchPath(folder);
}

HelloWorld::~HelloWorld() = default;

bool HelloWorld::init() {
    if (!stage::Layer::init()) return false;
    // 1. Input.
    listeners::forKeys(this, &HelloWorld::keyReleased);
    listeners::forTouches(this, &HelloWorld::touchBegan, &HelloWorld::touchMoved, &HelloWorld::touchEnded,
                          &HelloWorld::touchCancelled);
    // 2. The page's data and its carried-animation sheet.
    parseConfigXml(currentPage);
    const std::string sheet = stage::formatString(kCarriedSheet, currentPage);
    stage::SpriteFrameCache::getInstance().addSpriteFramesWithFile(sheet + ".plist", sheet + ".png");
    // 3 to 5.
    AddBackGroundImage();
    AddZiToBackground();
    AddButtonToBackground();
    // 6.
    scheduleUpdate();
    // 7, 8: every carried animation now, while the sheet's frames are in the cache (choosing a
    // character empties it); every voice ready to play at once.
    stage::AudioEngine* audio = stage::AudioEngine::getInstance();
    for (int i = 0; i < pageConfig.page_zi_num; ++i) {
        carriedAnimation(i);
        audio->preloadEffect(pageConfig.zi[i].touch_voice);
        audio->preloadEffect(pageConfig.zi[i].end_voice);
    }
    // 9 to 11.
    AddStepButtons();
    if (RefPtr<stage::Sprite> hint = stage::Sprite::create(buttonPicture(kRefreshHint))) {
        hint->setPosition(kRefreshHintAt);
        refreshHint = hint.get();
        background->addChild(hint, kOnBackgroundZ);
    }
    SelectManager::getInstance()->showButton(this, false);
    return true;
}

// ---- readers --------------------------------------------------------------------------------------

bool HelloWorld::parseConfigXml(int page, config_page& config, std::string& versionText) {
    const bool pages = readPageConfig(stage::FileUtils::getInstance().getStringFromFile("config.xml"), page, config, versionText);
    const bool strokes = parseBiHua(page, config);
    return pages && strokes;
}

bool HelloWorld::parseBiHua(int /*page*/, config_page& config) {
    // currentPage must be set beforehand: while it is 1, a call for page 3 gets page 1's strokes.
    return readPageStrokes(stage::FileUtils::getInstance().getStringFromFile("config_bihua.xml"), currentPage, config);
}

bool HelloWorld::parseConfigXml(int page) { return parseConfigXml(page, pageConfig, version); }

bool HelloWorld::parseBiHua(int page) { return parseBiHua(page, pageConfig); }

// ---- layout ---------------------------------------------------------------------------------------

void HelloWorld::AddBackGroundImage() {
    RefPtr<stage::Sprite> picture = stage::Sprite::create(stage::formatString(pageConfig.page_bg.c_str(), currentPage));
    // Without its picture the page still needs the node everything else hangs on.
    if (!picture) picture = stage::Sprite::create();
    picture->setPosition(kBackgroundAt);
    background = picture.get();
    addChild(picture, kBackgroundZ);
}

void HelloWorld::AddZiToBackground() {
    const int count = pageConfig.page_zi_num;
    RefPtr<stage::ScrollView> list = stage::ScrollView::create(stage::Size(kListViewWidth, kListViewHeight));
    list->getContainer()->setContentSize(
        stage::Size(std::max(0.0f, static_cast<float>(count) * kThumbnailPitch - kThumbnailGap), kListContentHeight));
    list->setPosition(kListAt);
    list->setDirection(stage::ScrollView::Direction::HORIZONTAL);
    list->setDelegate(this);
    scrollView = list.get();
    background->addChild(list, kListZ);

    for (int i = 0; i < count; ++i) {
        const config_zi& zi = pageConfig.zi[i];
        RefPtr<stage::Sprite> thumbnail = stage::Sprite::create(zi.zi_begin);
        if (!thumbnail) thumbnail = stage::Sprite::create();  // logged; the index stays the character's
        const float height = thumbnail->getContentSize().height;
        const float x = static_cast<float>(i) * kThumbnailPitch + kThumbnailFirstX;
        thumbnail->setPosition(Vec2{x, height / 2.0f + kThumbnailLift});
        thumbnail->setScale(kThumbnailScale);
        thumbnail->setTag(i);
        scrollView->getContainer()->addChild(thumbnail, kThumbnailZ);
        thumbnails.push_back(thumbnail);
        if (RefPtr<stage::Sprite> back = stage::Sprite::create(kThumbnailBack)) {
            back->setPosition(Vec2{x, height / 2.0f});
            scrollView->getContainer()->addChild(back, kThumbnailBackZ);
        }
        const config_ani& slot = zi.ani[kThumbnailSlot];
        RefPtr<stage::Animation> animation = slotAnimation(slot, perFrameOfWhole(slot));
        if (!animation->getFrames().empty()) {
            thumbnail->runAction(stage::RepeatForever::create(stage::Animate::create(animation)));
        }
    }

    RefPtr<stage::Sprite> board = stage::Sprite::create(kBoardPicture);
    if (!board) board = stage::Sprite::create();
    board->setPosition(kBoardAt);
    boardFrame = board.get();
    background->addChild(board, kOnBackgroundZ);
    RefPtr<stage::Sprite> theBall = stage::Sprite::create(kBallPicture);
    if (!theBall) theBall = stage::Sprite::create();
    theBall->setPosition(kBallRest);
    ball = theBall.get();
    boardFrame->addChild(theBall);
}

void HelloWorld::AddButtonToBackground() {
    struct ModeButton {
        int picture;  // anniu1 to anniu3
        Vec2 at;
        void (HelloWorld::*click)(stage::Ref*);
        stage::MenuItemToggle** member;
    };
    const ModeButton buttons[] = {{1, kZixingAt, &HelloWorld::clickbut_zixing, &zixingButton},
                                  {2, kBihuaAt, &HelloWorld::clickbut_bihua, &bihuaButton},
                                  {3, kMiaohongAt, &HelloWorld::clickbut_miaohong, &miaohongButton}};
    for (const ModeButton& b : buttons) {
        std::vector<RefPtr<stage::MenuItem>> items;
        for (const char* format : kModePictures) {
            const std::string picture = stage::formatString(format, b.picture, kButtonPicturesPage);
            items.push_back(stage::MenuItemImage::create(picture, picture));
        }
        auto click = b.click;
        RefPtr<stage::MenuItemToggle> toggle =
            stage::MenuItemToggle::createWithCallback([this, click](stage::Ref* sender) { (this->*click)(sender); }, items);
        toggle->setPosition(b.at);
        *b.member = toggle.get();
        RefPtr<stage::Menu> menu = stage::Menu::create(toggle);
        menu->setContentSize(background->getContentSize());
        menu->setPosition(Vec2{0.0f, 0.0f});
        background->addChild(menu, kOnBackgroundZ);
    }
    setModeButtons(kIndexGreyed, kIndexGreyed, kIndexGreyed, false);
}

void HelloWorld::AddStepButtons() {
    struct Arrow {
        const char* picture;
        bool left;
        void (HelloWorld::*click)(stage::Ref*);
        stage::ControlButton** member;
    };
    const Arrow arrows[] = {{kSubStepPicture, true, &HelloWorld::clicksubstep, &subStepButton},
                            {kAddStepPicture, false, &HelloWorld::clickaddstep, &addStepButton}};
    for (const Arrow& a : arrows) {
        RefPtr<stage::Scale9Sprite> picture = stage::Scale9Sprite::create(buttonPicture(a.picture));
        if (!picture) continue;  // logged by the cache; the list keeps its finger-free paging off
        RefPtr<stage::ControlButton> button = stage::ControlButton::create(picture);
        if (!button) continue;
        const stage::Size size = picture->getContentSize();
        button->setPreferredSize(size);
        button->setAnchorPoint(Vec2{0.0f, 0.0f});
        const float x = a.left ? kListAt.x - size.width - kArrowGap : kListAt.x + kListViewWidth + kArrowGap;
        button->setPosition(Vec2{x, kListAt.y + kArrowGap});
        auto click = a.click;
        button->addTargetWithActionForControlEvents(
            [this, click](stage::Ref* sender, stage::ControlButton::EventType) { (this->*click)(sender); },
            stage::ControlButton::EventType::TOUCH_DOWN);
        *a.member = button.get();
        background->addChild(button, kOnBackgroundZ);
    }
}

// ---- mode buttons ---------------------------------------------------------------------------------

void HelloWorld::setModeButtons(int zixing, int bihua, int miaohong, bool enabled) {
    const std::pair<stage::MenuItemToggle*, int> buttons[] = {{zixingButton, zixing}, {bihuaButton, bihua}, {miaohongButton, miaohong}};
    for (const auto& [button, index] : buttons) {
        if (!button) continue;
        button->setSelectedIndex(static_cast<size_t>(index));
        button->setEnabled(enabled);
    }
}

void HelloWorld::showModeLayer(stage::RefPtr<stage::Node> layer) {
    if (modeLayer) modeLayer->removeFromParentAndCleanup(true);
    modeLayer = nullptr;
    if (!layer) return;
    layer->setPosition(kModeLayerAt);
    modeLayer = layer.get();
    background->addChild(layer, kOnBackgroundZ);
}

void HelloWorld::showTransformation() {
    RefPtr<BianXing> layer = BianXing::create();
    if (layer) layer->init(pageConfig.zi[currentZi]);
    showModeLayer(layer);
    setModeButtons(kIndexCurrent, kIndexAvailable, kIndexAvailable, true);
}

void HelloWorld::clickbut_zixing(stage::Ref* /*sender*/) {
    pagemode::playEffect(kClickSound);
    showTransformation();
}

void HelloWorld::clickbut_bihua(stage::Ref* /*sender*/) {
    pagemode::playEffect(kClickSound);
    RefPtr<BiHuaLayer> layer = BiHuaLayer::create();
    if (layer) layer->init(pageConfig.zi[currentZi]);
    showModeLayer(layer);
    setModeButtons(kIndexAvailable, kIndexCurrent, kIndexAvailable, true);
}

void HelloWorld::clickbut_miaohong(stage::Ref* /*sender*/) {
    pagemode::playEffect(kClickSound);
    RefPtr<HuaHua> layer = HuaHua::create();
    if (layer) layer->init(pageConfig.zi[currentZi], currentZi);
    showModeLayer(layer);
    setModeButtons(kIndexAvailable, kIndexAvailable, kIndexCurrent, true);
}

// ---- list arrows ----------------------------------------------------------------------------------

// Both arrows step from where the list is going, so a second press during the 0.15 s slide of the
// first lands one whole pitch further (from the offset partway, the list would leave the pitch and
// could slide past its end). A step never goes past an end: a list swiped by finger (while the page
// waits for a hop it leaves the list to the finger) can rest between two thumbnails, and a whole
// pitch from there would leave it beyond its end, where neither arrow brings it back.
void HelloWorld::stepList(float by) {
    const float x = scrollView->getTargetContentOffset().x;
    const float rightEnd = kListViewWidth - scrollView->getContainer()->getContentSize().width;
    if (x > 0.0f || x < rightEnd) return;  // beyond an end: neither arrow moves it
    const float to = std::clamp(x + by, rightEnd, 0.0f);
    if (to != x) scrollView->setContentOffset(Vec2{to, scrollView->getContentOffset().y}, true);
}

void HelloWorld::clickaddstep(stage::Ref* /*sender*/) { stepList(-kThumbnailPitch); }

void HelloWorld::clicksubstep(stage::Ref* /*sender*/) {
    pagemode::playEffect(kClickSound);
    stepList(kThumbnailPitch);
}

// ---- keys -----------------------------------------------------------------------------------------

void HelloWorld::keyReleased(int key, stage::Event* /*event*/) {
    if (key == MENU_KEY) return;
    Game::getInstance()->loadingScene(SCENE_MAIN);
}

// ---- touch ----------------------------------------------------------------------------------------

stage::Vec2 HelloWorld::onBackground(stage::Touch* touch) const { return background->convertToNodeSpace(touch->getLocation()); }

void HelloWorld::leanBall(stage::Vec2 inBoard) {
    const float dx = inBoard.x - kBallRest.x;
    const float dy = inBoard.y - kBallRest.y;
    if (dx == 0.0f && dy == 0.0f) {
        ball->setPosition(kBallRest);
        return;
    }
    // The direction of the touch seen from the rest place; atan2 also covers a touch straight above
    // or below it, where dy / dx has no value.
    const float theta = std::atan2(dy, dx);
    ball->setPosition(Vec2{kBallRest.x + kBallLean * std::cos(theta), kBallRest.y + kBallLean * std::sin(theta)});
}

void HelloWorld::leanBallFor(stage::Touch* touch) { leanBall(boardFrame->convertToNodeSpace(touch->getLocation())); }

int HelloWorld::thumbnailAt(stage::Vec2 inList) const {
    const Vec2 offset = scrollView->getContentOffset();
    for (size_t i = 0; i < thumbnails.size(); ++i) {
        const stage::Sprite* thumbnail = thumbnails[i].get();
        const Vec2 centre = offset + thumbnail->getPosition();
        // Half the unscaled width: wider than the thumbnail as drawn, so a small finger finds it.
        const float reach = thumbnail->getContentSize().width / 2.0f;
        if (inList.distance(centre) <= reach && centre.x > 0.0f && centre.x < kListViewWidth) return static_cast<int>(i);
    }
    return -1;
}

bool HelloWorld::touchBegan(stage::Touch* touch, stage::Event* /*event*/) {
    touchPos = touch->getLocation();
    leanBallFor(touch);
    if (dragZi) return false;
    // While the page tracks a touch the list does not scroll by finger (the arrows page it).
    scrollView->setTouchEnabled(false);
    const int hit = thumbnailAt(scrollView->convertToNodeSpace(touch->getLocation()));
    if (hit < 0) return true;

    currentZi = hit;
    stage::SpriteFrameCache::getInstance().removeSpriteFrames();
    stage::TextureCache::getInstance().removeAllTextures();
    stage::AnimationCache::destroyInstance();
    loadsource();
    const config_zi& zi = pageConfig.zi[currentZi];
    RefPtr<stage::Sprite> carried = stage::Sprite::create(zi.zi_begin);
    if (!carried) carried = stage::Sprite::create();
    if (stage::Texture2D* texture = carried->getTexture()) texture->setAntiAliasTexParameters();
    carried->setScale(kDragZiScale);
    carried->setPosition(onBackground(touch));
    carried->setVisible(false);
    dragZi = carried.get();
    background->addChild(carried, kDragZiZ);
    dragZi->runAction(zi_tuo_animation());
    if (refreshHint) refreshHint->setVisible(true);
    dragAllowed = true;
    return true;
}

void HelloWorld::touchMoved(stage::Touch* touch, stage::Event* /*event*/) {
    touchPos = touch->getLocation();
    leanBallFor(touch);
    scrollView->setTouchEnabled(false);
    if (!dragZi || !dragAllowed) return;
    dragZi->setVisible(true);
    dragZi->setPosition(onBackground(touch));
    if (!voicePlaying) {
        voice_tag = static_cast<int>(pagemode::playEffect(pageConfig.zi[currentZi].touch_voice, true));
        voicePlaying = true;
    }
    showModeLayer(nullptr);
    setModeButtons(kIndexGreyed, kIndexGreyed, kIndexGreyed, false);
}

void HelloWorld::touchEnded(stage::Touch* /*touch*/, stage::Event* /*event*/) {
    ball->setPosition(kBallRest);
    if (dragZi && dragZi->isVisible()) {
        const int jumps = hopJumps(dragZi->getPosition());
        const float seconds = static_cast<float>(jumps) * kHopSecondsPerJump;
        dragZi->runAction(stage::Sequence::create({stage::JumpTo::create(seconds, kHopTarget, kHopHeight, static_cast<unsigned>(jumps)),
                                                   stage::CallFunc::create([this] { movecallback(); })}));
        dragAllowed = false;
    } else {
        // A tap without a move, or nothing chosen. The hidden character goes: left on the page, each
        // tap would add one more sprite animating out of sight until the page is left.
        RemoveZi();
    }
    scrollView->setTouchEnabled(true);
}

void HelloWorld::touchCancelled(stage::Touch* touch, stage::Event* event) {
    // A touch the system takes away (the window lost focus, the finger's end was lost) ends like a
    // lifted finger. Ignored, it left a carried character hanging with its touch voice looping, and
    // the page refusing every touch for as long as the character existed.
    touchEnded(touch, event);
}

int HelloWorld::hopJumps(stage::Vec2 from) { return static_cast<int>(from.distance(kHopMeasuredFrom) / kHopPointsPerJump); }

void HelloWorld::movecallback() { arrived = true; }

// ---- loading --------------------------------------------------------------------------------------

void HelloWorld::loadsource() {
    // A new choice: whatever the last one loaded does not count for this one.
    loadedSourceCount = 0;
    sourcesReady = false;
    const int load = ++loadNumber_;
    const config_zi& zi = pageConfig.zi[currentZi];
    // The page stays alive while its completions are outstanding.
    RefPtr<HelloWorld> self(this);
    for (int k = 1; k <= zi.zi_soruce_num; ++k) {
        const std::string name = stage::formatString(kAtlasPicture, currentPage, currentZi + 1, k);
        stage::log("%s", name.c_str());
        stage::TextureCache::getInstance().addImageAsync(name, [self, load](stage::Texture2D* texture) {
            if (load == self->loadNumber_) self->addzisource(texture);
        });
    }
    if (zi.zi_soruce_num <= 0) sourcesReady = true;  // nothing to wait for
}

void HelloWorld::addzisource(stage::Texture2D* texture) {
    loadedSourceCount += 1;
    if (texture) {
        const std::string frames = stage::formatString(kAtlasFrames, currentPage, currentZi + 1, loadedSourceCount);
        stage::SpriteFrameCache::getInstance().addSpriteFramesWithFile(frames, texture);
    }
    // A missing atlas (logged by the cache) still counts: the mode opens without its frames rather
    // than the page waiting for ever with the character on the board.
    if (loadedSourceCount == pageConfig.zi[currentZi].zi_soruce_num) {
        sourcesReady = true;
        loadedSourceCount = 0;
    }
}

stage::RefPtr<stage::Animation> HelloWorld::carriedAnimation(int index) {
    const config_zi& zi = pageConfig.zi[index];
    const std::string& key = zi.ani[kThumbnailSlot].ani_path;
    auto found = animations.find(key);
    if (found != animations.end()) return found->second;
    const config_ani& slot = zi.ani[kCarriedSlot];
    RefPtr<stage::Animation> animation = slotAnimation(slot, perFrameOfWhole(slot));
    animations[key] = animation;
    return animation;
}

stage::RefPtr<stage::Action> HelloWorld::zi_tuo_animation() {
    RefPtr<stage::Animation> animation = carriedAnimation(currentZi);
    if (animation->getFrames().empty()) return stage::DelayTime::create(0.0f);
    return stage::RepeatForever::create(stage::Animate::create(animation));
}

// ---- the first mode -------------------------------------------------------------------------------

void HelloWorld::update(float /*dt*/) {
    if (!sourcesReady || !arrived) return;
    sourcesReady = false;
    arrived = false;
    AddLayerToThis();
}

void HelloWorld::RemoveZi() {
    if (dragZi) dragZi->removeFromParentAndCleanup(true);
    dragZi = nullptr;
}

void HelloWorld::AddLayerToThis() {
    RemoveZi();
    if (refreshHint) refreshHint->setVisible(false);
    showTransformation();
    stage::AudioEngine::getInstance()->stopEffect(static_cast<unsigned>(voice_tag));
    voicePlaying = false;
    // The transformation has just begun with the character's voice; starting it here as well would
    // play it twice at the same instant, one copy over the other, twice as loud.
}

void HelloWorld::palyzhengEffect(int index) { pagemode::playEffect(pageConfig.zi[index].end_voice); }
