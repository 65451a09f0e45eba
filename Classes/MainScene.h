// MainScene: the hub, a child's room with a talking boy, five props, a few playful objects and the two
// lesson tables.
//
// The room. The boy greets with "dabbit" on his first line of the run (one second after the room
// opens) and then says "w2", "w3", "w4", "w1", ... with the happy, you-come and greeting animations in
// turn, whenever he is tapped and after 10 s without a line; when a story was just finished his next
// line after the greeting is cut by the announcement "f<props>". Prop i (story index i) stands lit
// once story i is passed; a prop just earned sparkles for 3.0 s (its `light` flag is cleared and saved
// at once). The television, door, ball, drawer and wardrobe play their frame animations when tapped,
// some only once certain stories are finished, one run at a time each. The back key slides the opening
// scene in from the top; the episode selector supplies a back button that does the same.
//
// The lesson tables. The character button (left) slides out the character table, five character-page
// cells from main/main_scene.xml, locked pages grey with a lock, unopened ones with a "new" mark; the
// story button (right) slides out the story table, one cell per story in story order. At most one table
// is out; while one slides (0.5 s) the buttons and the room ignore touches. A tap on a cell opens the
// lesson through the loading scene; the first story cell and the first character cell also move the
// first-run tutorial on (its overlay is added here while the tutorial runs). The tutorial's spot is
// hidden while a table slides; a table slid out shows the next spot, one slid back (a touch beside it,
// or its button) shows the spot again on its button, so the child always has something to tap.
//
// Safe with broken data: a table description with more character cells than there are pages shows
// one cell per page, and a touched cell outside its table, or on a table that is not out, opens
// nothing. Missing pictures are logged by the engine and left out.
// Memory: the room's animations are single picture files loaded on demand; the texture cache is
// emptied on every touch and after every line of the boy (pictures in use live on in their sprites).
// The boy's pictures are decoded ahead on the texture cache's worker and held by the room itself, not
// the cache: those of his waiting animation, and those of the talk that comes next (the talks follow
// each other in a fixed turn), so no frame of play waits for his pictures.
// Depends on: engine/scene, engine/actions, engine/ui (TableView), engine/assets, engine/audio, Game,
// TeachLayer, SelectManager, KaiChang, DataCollection, GameXml (TinyXML).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/scene/Scene.h"
#include "engine/ui/TableView.h"

namespace stage {
class Animation;
class Event;
class MenuItem;
class Sprite;
class Touch;
}  // namespace stage

// The description of one lesson table (from main/main_scene.xml).
class BoyPictures;

struct TableData {
    int32_t type = 0;   // 0 character table, 1 story table
    int32_t count = 0;  // cells
    float cellWidth = 0.0f;
    float cellHeight = 0.0f;
    std::string name;   // prefix of the cell frames "<name><index>.png"
};

class MainScene : public stage::Layer, public stage::TableViewDataSource, public stage::TableViewDelegate {
public:
    // Room objects, in the numbering dianShiEnd uses.
    enum RoomObject { TELEVISION = 1, DOOR = 2, BALL = 3, DRAWER = 4, WARDROBE = 5 };
    // Which table a button works on (tableButtonShake, tableButtonStopShake).
    enum { SHIZI_BUTTON = 1, STORY_BUTTON = 2 };

    static constexpr int kPropCount = 5;
    static constexpr int kSparkleTag = 5413;
    static constexpr float kSparkleSeconds = 3.0f;
    static constexpr float kIdleSeconds = 10.0f;
    static constexpr float kFirstLineDelay = 1.0f;
    static constexpr float kFrameSeconds = 0.1f;
    static constexpr float kSlideSeconds = 0.5f;
    static constexpr float kShiZiSlide = 765.0f;
    static constexpr float kStorySlideExtra = 90.0f;
    static constexpr int kTeachZ = 20;
    static constexpr int kTableZ = 9;
    static constexpr int kButtonsZ = 10;
    static constexpr int kCellPictureTag = 115;
    static constexpr int kLockTag = 117;
    static constexpr int kNewTag = 118;
    static constexpr const char* kTablesFile = "main/main_scene.xml";

    static stage::RefPtr<MainScene> create();
    ~MainScene() override;
    bool init() override;

    // --- the room --------------------------------------------------------------------------------
    void initlizeDaoJu();
    void initlizeDaoJu1();
    void initlizeDaoJu2();
    void initlizeDaoJu3();
    void initlizeDaoJu4();
    void initlizeDaoJu5();
    // The sparkle on a prop just earned, and its end 3.0 s later.
    void daoJuLight(stage::Sprite* prop);
    void daoJuDidLight(stage::Sprite* prop);
    void initlizeMusic();
    void initlizeBoy();
    // The boy's next line (see the file comment).
    void boyShuo();
    // The talks: each plays its line and animation, then waits (dengdai).
    void dabbitshizi(bool greeting);
    void kuailechengzhang();
    void nilaige();
    void dengdai();
    void update(float dt) override;

    bool touchBegan(stage::Touch* touch, stage::Event* event);
    // The room objects and the boy; each plays when its conditions hold and the point (in this layer's
    // space) is on it, and says whether it did.
    bool isTappedDianShi(stage::Vec2 point);
    bool isTappedMen(stage::Vec2 point);
    bool isTappedQiu(stage::Vec2 point);
    bool isTappedChouTi(stage::Vec2 point);
    bool isTappedYiChu(stage::Vec2 point);
    bool isTapBoy(stage::Vec2 point);
    // A room object's animation is over: clears its busy flag and removes its sprite.
    void dianShiEnd(stage::Node* sprite, int kind);
    // `key` is the engine's key code number.
    void keyReleased(int key, stage::Event* event);

    // --- the tables --------------------------------------------------------------------------------
    void loadDataSource();
    void shiZiCallBack(stage::Ref* sender);
    void storyCallBack(stage::Ref* sender);
    void createShiZiTable();
    void createStoryTable();
    void shiZiTableApear();
    void shiZiTableDisapear();
    void storyTableApear();
    void storyTableDisapear();
    void shiZiTableDidApear();
    void shiZiTableDidDisapear();
    void storyTableDidApear();
    void storyTableDidDisapear();
    void tableButtonShake(int which);
    void tableButtonStopShake(int which);
    void enterShiZi(int index);
    void enterStory(int index);

    // Data source and delegate of both tables (served from currentTable).
    std::ptrdiff_t numberOfCellsInTableView(stage::TableView* table) override;
    stage::Size cellSizeForTable(stage::TableView* table) override;
    stage::RefPtr<stage::TableViewCell> tableCellAtIndex(stage::TableView* table, std::ptrdiff_t idx) override;
    void tableCellTouched(stage::TableView* table, stage::TableViewCell* cell) override;
    void scrollViewDidScroll(stage::ScrollView* /*view*/) override {}

    // --- state, for the tools and the tests --------------------------------------------------------
    bool areButtonsReady() const { return buttonsReady; }
    float getIdleTime() const { return idleTime; }
    bool isBusy(int kind) const;
    stage::Sprite* getBoy() const { return boySprite; }
    const std::vector<stage::Sprite*>& getProps() const { return props; }
    const TableData& getShiZiTableData() const { return shiZiTableData; }
    const TableData& getStoryTableData() const { return storyTableData; }
    const TableData& getCurrentTable() const { return currentTable; }
    bool isShiZiTableShown() const { return shiZiTableShown; }
    bool isStoryTableShown() const { return storyTableShown; }
    stage::Sprite* getShiZiTableNode() const { return shiZiTableNode; }
    stage::Sprite* getStoryTableNode() const { return storyTableNode; }
    stage::TableView* getShiZiTable() const { return shiZiTable_; }
    stage::TableView* getStoryTable() const { return storyTable_; }
    stage::MenuItem* getShiZiButton() const { return shiZiButton; }
    stage::MenuItem* getStoryButton() const { return storyButton; }

    std::string getDescription() const override { return "MainScene"; }

private:
    // One prop: its sprite by the pass flag, and the sparkle when it was just earned.
    void initlizeDaoJu(int story);
    // The frame animation of a room object on a new sprite (see isTappedDianShi and the others).
    struct RoomAnimation;
    bool playRoomAnimation(const RoomAnimation& animation);
    // A talk: the line, then the animation on the boy, then the waiting animation.
    void talk(const std::string& line, const stage::RefPtr<stage::Animation>& animation);
    // An animation of the boy from his pictures held ahead (or, failing that, loaded now).
    stage::RefPtr<stage::Animation> boyAnimation(const char* format, const std::vector<int>& numbers);
    // Starts decoding the waiting pictures and those of the next talk, and lets go of the others.
    void prepareBoyPictures();
    // A table: its background (returned) carrying the table view, in an inverted clipping node.
    stage::Sprite* createTable(const char* background, stage::Vec2 backgroundAt, stage::Vec2 tableAt,
                               float tableHeight, const char* stencil, stage::Vec2 stencilAt,
                               stage::TableView*& tableOut);
    void slideTable(stage::Sprite* table, float dx, void (MainScene::*done)());
    // True when the touched table is out (a table sliding away or hidden opens nothing).
    bool isTableOut(const stage::TableView* table) const;
    // Points on the axis the story table slides.
    float storySlideDistance() const;

    // The room.
    bool buttonsReady = true;
    float idleTime = 0.0f;
    bool tvBusy = false, doorBusy = false, ballBusy = false, drawerBusy = false, wardrobeBusy = false;
    stage::Sprite* boySprite = nullptr;  // owned by the layer
    stage::RefPtr<BoyPictures> boyPictures_;  // the boy's pictures decoded ahead
    std::vector<stage::Sprite*> props;   // story index order; owned by the layer
    bool teachShown_ = false;            // this scene added the tutorial overlay

    // The tables.
    TableData shiZiTableData;
    TableData storyTableData;
    TableData currentTable;
    bool shiZiTableShown = false, storyTableShown = false;
    stage::Sprite* shiZiTableNode = nullptr;  // the table backgrounds, each carrying its table view
    stage::Sprite* storyTableNode = nullptr;
    stage::TableView* shiZiTable_ = nullptr;
    stage::TableView* storyTable_ = nullptr;
    stage::MenuItem* shiZiButton = nullptr;  // owned by the buttons' menu
    stage::MenuItem* storyButton = nullptr;
};
