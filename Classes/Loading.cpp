// The loading scene: its display, the per-frame state machine, the scene XML reader and the factory.
#include "Classes/Loading.h"

#include <cassert>

#include "Classes/Apple1.h"
#include "Classes/Apple2.h"
#include "Classes/Apple3.h"
#include "Classes/Chameleon1.h"
#include "Classes/Chameleon2.h"
#include "Classes/Chameleon3.h"
#include "Classes/Cbackhome.h"
#include "Classes/Cdongwu.h"
#include "Classes/Check.h"
#include "Classes/Czashibei.h"
#include "Classes/Doctor1Load.h"
#include "Classes/Doctor2Load.h"
#include "Classes/Doctor3Load.h"
#include "Classes/GameXml.h"
#include "Classes/HelloWorld.h"
#include "Classes/KaiChang.h"
#include "Classes/KdAnimation.h"
#include "Classes/MainScene.h"
#include "Classes/Mouse1.h"
#include "Classes/Mouse2.h"
#include "Classes/Mouse3.h"
#include "engine/actions/Actions.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Strings.h"
#include "engine/layout/NodeGraphReader.h"
#include "engine/layout/NodeLoaderLibrary.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"

namespace {

constexpr const char* kLoadSceneDataKey = "Loading::loadSceneData";
constexpr const char* kReplaceSceneKey = "Loading::replaceScene";

Loading* instance = nullptr;

// ---- the scene factory's table ---------------------------------------------------------------------
// Builds the scene for a value; `scene` is the empty scene S, which most builders fill and return.
using SceneBuilder = stage::RefPtr<stage::Scene> (*)(SceneType type, stage::RefPtr<stage::Scene> scene);

// S with a new layer of class L (L::create()) added; S stays empty when the layer fails to initialise.
template <class L>
stage::RefPtr<stage::Scene> withLayer(SceneType /*type*/, stage::RefPtr<stage::Scene> scene) {
    if (auto layer = L::create()) scene->addChild(layer);
    return scene;
}

// The Doctor episodes: a library of the default loaders with the episode's own under its class name
// (Load, whose node is a new episode layer), a reader with no assigner, resolver or listener of its
// own, the episode's layout file read with S as owner, and the node read added to S.
template <class Load>
stage::RefPtr<stage::Scene> fromLayout(const char* className, const char* file, stage::RefPtr<stage::Scene> scene) {
    stage::RefPtr<stage::NodeLoaderLibrary> library = stage::NodeLoaderLibrary::newDefaultNodeLoaderLibrary();
    library->registerNodeLoader(className, Load::loader());
    stage::NodeGraphReader reader(library.get());
    if (stage::RefPtr<stage::Node> node = reader.readNodeGraphFromFile(file, scene.get())) scene->addChild(node);
    return scene;
}
stage::RefPtr<stage::Scene> doctor1(SceneType, stage::RefPtr<stage::Scene> s) { return fromLayout<Doctor1Load>("Doctor1", "Doctor1.ccbi", s); }
stage::RefPtr<stage::Scene> doctor2(SceneType, stage::RefPtr<stage::Scene> s) { return fromLayout<Doctor2Load>("Doctor2", "Doctor2.ccbi", s); }
stage::RefPtr<stage::Scene> doctor3(SceneType, stage::RefPtr<stage::Scene> s) { return fromLayout<Doctor3Load>("Doctor3", "Doctor3.ccbi", s); }
// Not S: a new scene with a physics world, holding a new layer of class L that is handed the world
// (setPhyWorld) after its creation; the scene stays empty when the layer fails to initialise.
template <class L>
stage::RefPtr<stage::Scene> withPhysicsLayer(SceneType /*type*/, stage::RefPtr<stage::Scene> /*unused*/) {
    stage::RefPtr<stage::Scene> scene = stage::Scene::createWithPhysics();
    if (auto layer = L::create()) {
        layer->setPhyWorld(scene->getPhysicsWorld());
        scene->addChild(layer);
    }
    return scene;
}

// Not S: the character page of the value, a scene of its own. The pages come in pairs of values
// (SCENE_PAGE1_A and SCENE_PAGE1 are page 1, ... SCENE_PAGE5_A and SCENE_PAGE5 page 5). The pages
// have no scene XML: each loads its own sheets.
stage::RefPtr<stage::Scene> characterPage(SceneType type, stage::RefPtr<stage::Scene> /*unused*/) {
    return HelloWorld::createScene((static_cast<int>(type) - static_cast<int>(SCENE_PAGE1_A)) / 2 + 1);
}

struct SceneRecipe {
    SceneType first;  // the values first..last build this scene
    SceneType last;
    SceneBuilder build;
};

// The scenes of the game. Adding a scene is one row (and the include of its class), for example
//     {SCENE_MAIN, SCENE_MAIN, &withLayer<MainScene>},
//     {SCENE_MOUSE1, SCENE_MOUSE1, &withLayer<Mouse1>},
// Scenes that are not a plain layer in S (the character pages, the physics scenes of Apple 1 and 2,
// the Doctor episodes read from their editor files) name a builder function of their own. A value
// without a row builds the empty scene S.
const std::vector<SceneRecipe>& sceneRecipes() {
    static const std::vector<SceneRecipe> recipes = {
        {SCENE_KAICHANG, SCENE_KAICHANG, &withLayer<KaiChang>},
        {SCENE_MAIN, SCENE_MAIN, &withLayer<MainScene>},
        {SCENE_CHAMELEON1, SCENE_CHAMELEON1, &withLayer<Chameleon1>},
        {SCENE_CHAMELEON2, SCENE_CHAMELEON2, &withLayer<Chameleon2>},
        {SCENE_CHAMELEON3, SCENE_CHAMELEON3, &withLayer<Chameleon3>},
        {SCENE_DOCTOR1, SCENE_DOCTOR1, &doctor1},
        {SCENE_DOCTOR2, SCENE_DOCTOR2, &doctor2},
        {SCENE_DOCTOR3, SCENE_DOCTOR3, &doctor3},
        {SCENE_MOUSE1, SCENE_MOUSE1, &withLayer<Mouse1>},
        {SCENE_MOUSE2, SCENE_MOUSE2, &withLayer<Mouse2>},
        {SCENE_MOUSE3, SCENE_MOUSE3, &withLayer<Mouse3>},
        {SCENE_PAGE1_A, SCENE_PAGE5, &characterPage},
        // The train scenes: each pair builds the same scene.
        {SCENE_DONGWU, SCENE_DONGWU_B, &withLayer<Cdongwu>},
        {SCENE_ZASHIBEI, SCENE_ZASHIBEI_B, &withLayer<Czashibei>},
        {SCENE_BACKHOME, SCENE_BACKHOME_B, &withLayer<Cbackhome>},
        // The Apple story: episodes 1 and 2 in a scene with a physics world, 3 in S.
        {SCENE_APPLE1, SCENE_APPLE1, &withPhysicsLayer<Apple1>},
        {SCENE_APPLE2, SCENE_APPLE2, &withPhysicsLayer<Apple2>},
        {SCENE_APPLE3, SCENE_APPLE3, &withLayer<Apple3>},
    };
    return recipes;
}

// ---- effect lists ----------------------------------------------------------------------------------
const std::vector<std::string> kRoomSounds = {"dabbit.mp3", "w1.mp3", "w2.mp3", "w3.mp3", "w4.mp3"};
const std::vector<std::string> kChameleonColours = {"chamele1_1.mp3", "chamele1_2.mp3", "chamele1_3.mp3",
                                                    "chamele1_4.mp3", "chamele1_5.mp3", "cheng1.mp3",
                                                    "huang1.mp3",     "lv1.mp3",        "lan1.mp3",
                                                    "zi1.mp3",        "hong1.mp3"};
const std::vector<std::string> kMouseWords = {"kai1.mp3", "guan1.mp3", "zuo1.mp3", "li1.mp3", "chu1.mp3", "ru1.mp3"};

std::vector<std::string> joined(std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// The 12 waiting pictures of one figure; `name` gives the file of picture 1 to 12.
stage::RefPtr<stage::Animation> makeWaitingAnimation(std::string (*name)(int)) {
    stage::RefPtr<stage::Animation> animation =
        stage::Animation::create({}, Loading::kWaitingFrameSeconds, 1);
    for (int i = 1; i <= Loading::kWaitingFrameCount; ++i) {
        // The pictures are loaded once and kept by the frames: emptying the texture cache at each
        // change leaves the animation whole.
        stage::RefPtr<stage::Texture2D> texture = stage::TextureCache::getInstance().addImage(name(i));
        if (!texture) continue;  // logged by the cache; the animation skips that picture
        animation->addSpriteFrame(stage::SpriteFrame::createWithTexture(
            texture, stage::Rect(0.0f, 0.0f, static_cast<float>(texture->getPixelsWide()),
                                 static_cast<float>(texture->getPixelsHigh()))));
    }
    return animation;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// The singleton
// ---------------------------------------------------------------------------------------------------
Loading* Loading::getInstance() {
    if (!instance) {
        // Kept for the whole run: the one reference is never given back (destroyInstance in tests).
        instance = stage::createWithInit<Loading>().detach();
        instance->initlize();
    }
    instance->refresh();
    stage::AudioEngine* audio = stage::AudioEngine::getInstance();
    audio->stopBackgroundMusic(false);
    audio->stopAllEffects();
    return instance;
}

void Loading::destroyInstance() {
    if (!instance) return;
    Loading* old = instance;
    instance = nullptr;
    if (old->isRunning()) old->onExit();
    old->cleanup();
    old->release();
}

void Loading::initlize() {
    addPicture("loading/loading_bg.png", 512.0f, 288.0f, 1, stage::kInvalidTag);
    waitingFigure_ = addPicture("loading/dengdai0001.png", 360.0f, 315.0f, 2, kTagWaitingFigure);
    addPicture("loading/loading_l.png", 507.0f, 282.0f, 2, kTagLoadingText);
    waitingDots_ = addPicture("loading/dian0001.png", 659.0f, 280.0f, 2, kTagWaitingDots);
    // The formats are the pictures' names as packaged: picture 10 is "dengdai00010.png" (five digits).
    figureAnimation_ = makeWaitingAnimation([](int i) { return stage::formatString("loading/dengdai000%d.png", i); });
    dotsAnimation_ = makeWaitingAnimation([](int i) { return stage::formatString("loading/dian000%d.png", i); });
}

stage::Sprite* Loading::addPicture(const char* file, float x, float y, int z, int tag) {
    stage::RefPtr<stage::Sprite> sprite = stage::Sprite::create(file);
    if (!sprite) return nullptr;  // logged by the engine; the loading goes on without it
    sprite->setPosition(x, y);
    stage::Sprite* raw = sprite.get();
    addChild(sprite, z, tag);
    return raw;
}

void Loading::refresh() {
    loadedCount = 0;
    resourceCount = 0;
    loadElapsed = 0.0f;
    soundPhase = true;
    loadBusy = false;
    dataLoaded = false;
    cachesCleared = false;
    // A request while another is under way abandons it: its last pause and its pending picture load.
    ++loadGeneration_;
    unschedule(kReplaceSceneKey);
    // Scheduling the update again replaces the entry, so it never runs twice a frame; the animations
    // start only where they are not running.
    scheduleUpdate();
    loadAnimation();
}

void Loading::loadAnimation() {
    auto runForever = [](stage::Sprite* sprite, const stage::RefPtr<stage::Animation>& animation) {
        if (!sprite || !animation || animation->getFrames().empty()) return;
        if (sprite->getActionByTag(kWaitingActionTag)) return;
        stage::RefPtr<stage::RepeatForever> forever = stage::RepeatForever::create(stage::Animate::create(animation));
        forever->setTag(kWaitingActionTag);
        sprite->runAction(forever);
    };
    runForever(waitingFigure_, figureAnimation_);
    runForever(waitingDots_, dotsAnimation_);
}

void Loading::loadingScene(SceneType type) {
    stage::Director* director = stage::Director::getInstance();
    if (type == SCENE_BOOT) {
        director->runWithScene(this);
        Game::getInstance()->currentScene = SCENE_KAICHANG;
    } else if (director->getRunningScene() != this || director->getNextScene()) {
        // Replacing the running Loading by itself would clean it up (timers and all) and start over
        // without its update; a request while it shows simply restarts the load in place.
        director->replaceScene(this);
    }
    scheduleOnce([this](float dt) { loadSceneData(dt); }, kPauseSeconds, kLoadSceneDataKey);
}

// ---------------------------------------------------------------------------------------------------
// The scene XML
// ---------------------------------------------------------------------------------------------------
const char* Loading::getSceneXML(SceneType type) {
    if (type == SCENE_NONE) {
        reportFailedCheck("getSceneXML", kNoneSceneXmlLine, "1");
        return "";
    }
    if (type == SCENE_BOOT) {
        reportFailedCheck("getSceneXML", kBootSceneXmlLine, "1");
        return "";
    }
    return getSceneTypeInfo(type).sceneXML;
}

int Loading::readSceneResourceList(const std::string& text, ResourceNames& names) {
    for (std::string& name : names) name.clear();
    TiXmlDocument document;
    const TiXmlElement* root = parseGameXml(text, document);
    if (!root) return 0;
    const TiXmlElement* list = root->FirstChildElement();
    if (!list) return 0;
    int listed = 0;
    if (!xmlIntAttribute(list, "resourceCount", listed) || listed < 0) listed = 0;
    const int capacity = static_cast<int>(names.size());
    if (listed > capacity) {
        stage::log("Loading: a scene lists %d sprite sheets; only the first %d are loaded", listed, capacity);
        listed = capacity;
    }

    // The first `listed` child elements, each naming a sheet by its "path". Fewer elements than
    // promised end the list where they end; an element without a path is left out.
    int count = 0;
    const TiXmlElement* entry = list->FirstChildElement();
    for (int i = 0; i < listed; ++i) {
        const char* path = xmlAttribute(entry, "path");
        if (KD_ERROR_IF(!path, "getSceneXML", kSheetWithoutPathLine)) {
            if (!entry) break;
        } else {
            names[static_cast<size_t>(count++)] = path;
        }
        entry = entry->NextSiblingElement();
    }
    return count;
}

void Loading::loadSceneData(float /*dt*/) {
    Game* game = Game::getInstance();
    const std::string file = getSceneXML(game->currentScene);
    std::string text;
    stage::FileUtils& files = stage::FileUtils::getInstance();
    if (files.isFileExist(file)) {
        text = files.getStringFromFile(file);
    } else if (!file.empty() && file != kNoSceneXML) {
        // The sentinel "xxx.xml" is missing on purpose; a real name that is missing is worth a line.
        stage::log("Loading: no scene XML %s; the scene loads no sprite sheets", file.c_str());
    }
    const int count = readSceneResourceList(text, game->resourceNames);
    game->resourceCount = count;
    resourceCount = count;
    dataLoaded = true;
}

std::vector<std::string> Loading::getSoundListFor(SceneType type) {
    switch (type) {
        case SCENE_KAICHANG:
        case SCENE_MAIN:
            return kRoomSounds;
        case SCENE_CHAMELEON1:
            return kChameleonColours;
        case SCENE_CHAMELEON2:
            return joined({"chamele1_6.mp3", "chamele1_7.mp3", "chamele1_8.mp3", "chamele1_9.mp3"}, kChameleonColours);
        case SCENE_CHAMELEON3:
            return joined({"chamele1_10.mp3", "chamele1_11.mp3", "chamele1_12.mp3"}, kChameleonColours);
        case SCENE_MOUSE1:
            return joined({"mouse1.mp3", "mouse2.mp3"}, kMouseWords);
        case SCENE_MOUSE2:
            return joined({"mouse2.mp3", "mouse3.mp3"}, kMouseWords);
        case SCENE_MOUSE3:
            return joined({"mouse4.mp3", "mouse5.mp3"}, kMouseWords);
        default:
            return {};
    }
}

// ---------------------------------------------------------------------------------------------------
// The state machine
// ---------------------------------------------------------------------------------------------------
void Loading::update(float dt) {
    if (!cachesCleared) {
        clear();
        return;
    }
    if (!dataLoaded) return;  // the first pause, or the last one
    if (soundPhase) {
        stage::log("1");
        loadSound();
        stage::log("2");
        return;
    }
    if (loadedCount < resourceCount) {
        stage::log("5");
        loadElapsed += dt;
        if (!loadBusy && loadElapsed > 0.0f) {
            beginLoad();
            loadElapsed = 0.0f;
        }
        stage::log("6");
        return;
    }
    stage::log("3");
    soundPhase = true;
    scheduleOnce([this](float pause) { replaceScene(pause); }, kPauseSeconds, kReplaceSceneKey);
    dataLoaded = false;
    stage::log("4");
}

void Loading::clear() {
    // Sprites still shown keep their textures; only the caches let go of theirs.
    stage::TextureCache::getInstance().removeAllTextures();
    KdAnimation::getInstance()->clean();
    stage::SpriteFrameCache::getInstance().removeSpriteFrames();
    cachesCleared = true;

    stage::AudioEngine* audio = stage::AudioEngine::getInstance();
    for (const std::string& file : soundList) audio->unloadEffect(file);
    soundList = getSoundListFor(Game::getInstance()->currentScene);
}

void Loading::loadSound() { soundPhase = false; }

void Loading::beginLoad() {
    assert(loadedCount >= 0 && loadedCount < static_cast<int>(Game::kMaxSceneResources) &&
           "the sheet list never holds more than Game::kMaxSceneResources names");
    loadBusy = true;
    const std::string& sheet = Game::getInstance()->resourceNames[static_cast<size_t>(loadedCount)];
    // The completion holds the scene and knows its request: one for an abandoned load is dropped.
    stage::RefPtr<Loading> self(this);
    const unsigned generation = loadGeneration_;
    stage::TextureCache::getInstance().addImageAsync(
        stage::formatString("%s.png", sheet.c_str()), [self, generation](stage::Texture2D* texture) {
            if (self->loadGeneration_ == generation) self->endLoad(texture);
        });
}

void Loading::endLoad(stage::Texture2D* texture) { beginAsync(texture); }

void Loading::beginAsync(stage::Texture2D* texture) {
    const std::string& sheet = Game::getInstance()->resourceNames[static_cast<size_t>(loadedCount)];
    if (texture) {
        stage::SpriteFrameCache::getInstance().addSpriteFramesWithFile(stage::formatString("%s.plist", sheet.c_str()),
                                                                      texture);
    } else {
        // Counted as loaded all the same: the change goes on, and no frame points at a missing picture.
        stage::log("Loading: the picture %s.png could not be loaded; the frames of %s.plist are left out",
                   sheet.c_str(), sheet.c_str());
    }
    endAsync();
}

void Loading::endAsync() {
    ++loadedCount;
    loadBusy = false;
}

void Loading::replaceScene(float /*dt*/) {
    Game* game = Game::getInstance();
    game->playBgSound(kSceneMusic);
    stage::Director::getInstance()->replaceScene(getScene(game->currentScene));
}

// ---------------------------------------------------------------------------------------------------
// The scene factory
// ---------------------------------------------------------------------------------------------------
stage::RefPtr<stage::Scene> Loading::getScene(SceneType type) {
    stage::RefPtr<stage::Scene> scene = stage::Scene::create();
    for (const SceneRecipe& recipe : sceneRecipes()) {
        if (type >= recipe.first && type <= recipe.last) return recipe.build(type, scene);
    }
    return scene;
}
