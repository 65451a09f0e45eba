// HelloWorld: the character page, one of five that differ only in data.
//
// A horizontal list of animated thumbnails (a scroll view on the background) sits above a board. The
// child touches a thumbnail and drags the character onto the board; released, it hops to (500, 240)
// while its atlases finish loading on the texture cache's worker; once both are done the glyph
// transformation (BianXing) opens with the character's voice. Three mode buttons on the right switch
// between the transformation, the stroke-order player (BiHuaLayer) and tracing (HuaHua); two arrows
// page the list by one thumbnail. A ball inside the board leans toward the finger. The back key (any
// released key but the menu key) and the selector's back button return to the room. A touch the
// system cancels ends like a lifted finger (a carried character hops onto the board).
//
// Choosing a character empties the texture, sprite-frame and animation caches, so memory holds only
// that character's atlases; the carried animations are built at start-up from the page's own sheet
// ("zituo_page%d") and kept in `animations`, so they survive the emptying.
//
// Atlas k of a character is paired with its frame list k: the texture cache completes requests in
// request order, and the k-th completion takes plist k. A completion of an earlier choice (a
// character tapped and another chosen before its atlases arrived) is recognised by its load number
// and ignored, so it is never paired with the frame lists of the new one.
//
// The readers: parseConfigXml reads "config.xml" for a page and then calls parseBiHua, which reads
// "config_bihua.xml" into the stroke fields. Both files are found through the resource search paths;
// the first of each name serves all five pages. parseBiHua selects its page by currentPage (the page
// the scene was built for), not by its argument, so a page scene always reads its own strokes.
// Every sound is played directly as an engine effect.
// Not here: the records and the reading by position (ConfigPage), what each mode does (BianXing,
// BiHuaLayer, HuaHua).
// Depends on: ConfigPage, the mode layers, SelectManager, Game, engine/scene, engine/ui (ScrollView,
// ControlButton), engine/assets (caches), engine/actions, engine/audio.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Classes/ConfigPage.h"
#include "Classes/PageModeParts.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScrollView.h"

namespace stage {
class Action;
class Animation;
class ControlButton;
class Event;
class MenuItemToggle;
class Node;
class Sprite;
class Texture2D;
class Touch;
}  // namespace stage

class HelloWorld : public stage::Layer, public stage::ScrollViewDelegate {
public:
    // --- layout --------------------------------------------------------------------------------------
    static constexpr float kListViewWidth = 696.0f;
    static constexpr float kListViewHeight = 140.0f;
    static constexpr float kListContentHeight = 128.0f;
    static constexpr float kThumbnailPitch = 142.0f;  // 128 + 14
    static constexpr float kThumbnailGap = 14.0f;
    static constexpr float kThumbnailFirstX = 64.0f;
    static constexpr float kThumbnailLift = 10.0f;
    static constexpr float kThumbnailScale = 0.6f;
    static constexpr stage::Vec2 kListAt{152.0f, 410.0f};
    static constexpr stage::Vec2 kBackgroundAt{512.0f, 288.0f};
    static constexpr stage::Vec2 kBoardAt{500.0f, 200.0f};
    static constexpr stage::Vec2 kBallRest{670.0f, 55.0f};
    static constexpr float kBallLean = 10.0f;
    static constexpr stage::Vec2 kModeLayerAt{250.0f, 90.0f};
    static constexpr stage::Vec2 kRefreshHintAt{810.0f, 320.0f};
    static constexpr stage::Vec2 kZixingAt{940.0f, 310.0f};
    static constexpr stage::Vec2 kBihuaAt{940.0f, 210.0f};
    static constexpr stage::Vec2 kMiaohongAt{940.0f, 110.0f};
    static constexpr float kArrowGap = 20.0f;
    static constexpr int kBackgroundZ = 12;
    static constexpr int kListZ = 1;
    static constexpr int kThumbnailZ = 2;
    static constexpr int kThumbnailBackZ = 1;
    static constexpr int kOnBackgroundZ = 10;  // board, buttons, arrows, refresh hint, mode layers
    static constexpr int kDragZiZ = 20;
    // The mode buttons, the arrows and the refresh picture use the pictures of this page everywhere.
    static constexpr int kButtonPicturesPage = pagemode::kButtonPage;

    // --- the hop -------------------------------------------------------------------------------------
    static constexpr stage::Vec2 kHopTarget{500.0f, 240.0f};
    static constexpr stage::Vec2 kHopMeasuredFrom{512.0f, 288.0f};
    static constexpr float kHopHeight = 100.0f;
    static constexpr float kHopPointsPerJump = 100.0f;
    static constexpr float kHopSecondsPerJump = 0.2f;
    static constexpr float kDragZiScale = 2.0f;

    // Mode button indexes: 0 greyed, 1 available, 2 the mode shown.
    static constexpr int kIndexGreyed = 0;
    static constexpr int kIndexAvailable = 1;
    static constexpr int kIndexCurrent = 2;

    static constexpr const char* kClickSound = pagemode::kClickSound;

    // --- globals of the page -------------------------------------------------------------------------
    static int currentPage;        // the page shown, 1 to 5 (set by the constructor)
    static int currentZi;          // the chosen character, 0-based
    static int voice_tag;          // the effect id of the looped touch voice playing
    static int loadedSourceCount;  // atlas completions of the current choice

    // The search-path folder of a page (1 to 5), "" for another number.
    static const char* pageFolder(int page);

    // Page `page` in a scene of its own; the scene is empty when the page fails to initialise.
    static stage::RefPtr<stage::Scene> createScene(int page);
    static stage::RefPtr<HelloWorld> create(int page);

    // Sets currentPage and appends the page's folder to the search paths when it is not there yet.
    explicit HelloWorld(int page);
    ~HelloWorld() override;

    void update(float dt) override;
    bool init() override;
    virtual bool touchBegan(stage::Touch* touch, stage::Event* event);
    virtual void touchMoved(stage::Touch* touch, stage::Event* event);
    virtual void touchEnded(stage::Touch* touch, stage::Event* event);
    virtual void touchCancelled(stage::Touch* touch, stage::Event* event);
    void keyReleased(int key, stage::Event* event);

    // --- the readers ---------------------------------------------------------------------------------
    // Reads config.xml page `page` into `config` and its "version" text into `version`, then the
    // strokes (parseBiHua). False when either file is missing or lacks the page (logged); what was
    // read stays in `config`.
    static bool parseConfigXml(int page, config_page& config, std::string& version);
    // Reads config_bihua.xml page currentPage into the stroke fields of `config`'s characters.
    static bool parseBiHua(int page, config_page& config);
    // The same into this page's pageConfig and version.
    bool parseConfigXml(int page);
    bool parseBiHua(int page);

    // --- layout steps --------------------------------------------------------------------------------
    void AddBackGroundImage();
    void AddZiToBackground();
    void AddButtonToBackground();
    void AddStepButtons();

    // --- buttons -------------------------------------------------------------------------------------
    void clickbut_zixing(stage::Ref* sender);
    void clickbut_bihua(stage::Ref* sender);
    void clickbut_miaohong(stage::Ref* sender);
    void clicksubstep(stage::Ref* sender);
    void clickaddstep(stage::Ref* sender);
    // Sets the three mode buttons' indexes, and enables or disables them.
    void setModeButtons(int zixing, int bihua, int miaohong, bool enabled);

    // --- choosing, loading, carrying -----------------------------------------------------------------
    // The thumbnail under a point of the list's own space (the view's bottom-left origin), or -1.
    int thumbnailAt(stage::Vec2 inList) const;
    // Starts loading the current character's atlases on the worker.
    void loadsource();
    // One atlas has arrived (the next in request order); null when it could not be loaded.
    void addzisource(stage::Texture2D* texture);
    // The current character's carried animation, repeated forever.
    stage::RefPtr<stage::Action> zi_tuo_animation();
    // The carried animation of character `index`, built and kept in `animations` on first use.
    stage::RefPtr<stage::Animation> carriedAnimation(int index);
    // Both the hop and the atlases are done: the transformation opens.
    void AddLayerToThis();
    void RemoveZi();
    void movecallback();
    void palyzhengEffect(int index);
    // The hop of a carried character released at `from`: n jumps in n / 5 s, n the whole hundreds of
    // points from the screen centre (0 within 100 of it: placed at once).
    static int hopJumps(stage::Vec2 from);
    // Leans the ball toward a point of the board's space (or puts it back at rest).
    void leanBall(stage::Vec2 inBoard);

    // ScrollViewDelegate: scrolling is not watched.
    void scrollViewDidScroll(stage::ScrollView* /*view*/) override {}

    std::string getDescription() const override { return "HelloWorld"; }

    // --- state, in the order the page keeps it (node pointers are owned by the scene graph) ----------
    bool arrived = false;
    stage::Sprite* ball = nullptr;
    stage::Sprite* boardFrame = nullptr;
    stage::Vec2 touchPos;
    stage::Node* modeLayer = nullptr;
    std::string version;
    config_page pageConfig;
    stage::Sprite* background = nullptr;
    stage::Sprite* dragZi = nullptr;
    stage::ScrollView* scrollView = nullptr;
    std::vector<stage::RefPtr<stage::Sprite>> thumbnails;
    stage::Sprite* refreshHint = nullptr;
    bool dragAllowed = false;
    bool sourcesReady = false;
    bool voicePlaying = false;
    std::map<std::string, stage::RefPtr<stage::Animation>> animations;
    stage::MenuItemToggle* zixingButton = nullptr;
    stage::MenuItemToggle* bihuaButton = nullptr;
    stage::MenuItemToggle* miaohongButton = nullptr;
    stage::ControlButton* subStepButton = nullptr;
    stage::ControlButton* addStepButton = nullptr;

private:
    // Puts a new mode layer in place of the one shown (or of none).
    void showModeLayer(stage::RefPtr<stage::Node> layer);
    // An arrow: the list slides by `by` (one pitch either way) from where it is going, stopping at
    // its ends; a list beyond either end, or at the end it would slide past, stays.
    void stepList(float by);
    // The transformation (BianXing) of the current character in place, its mode button current.
    void showTransformation();
    // The background, in whose space the carried character moves, for a touch.
    stage::Vec2 onBackground(stage::Touch* touch) const;
    void leanBallFor(stage::Touch* touch);

    // Numbers each loadsource, so a completion of an earlier choice is told from the current ones.
    int loadNumber_ = 0;
};
