// HuaHua: tracing (see the header).
#include "Classes/HuaHua.h"

#include "Classes/PageModeParts.h"
#include "Classes/SceneListeners.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/assets/Animation.h"
#include "engine/assets/SpriteFrame.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/base/Strings.h"
#include "engine/input/Touch.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"

namespace {

using namespace pagemode;

constexpr const char* kDotPicture = "yun.png";
constexpr size_t kDotCapacity = 29;
constexpr float kDotScale = 0.65f;
constexpr float kPlaneScale = 0.4f;
constexpr float kPlaneFrameSeconds = 0.1f;
constexpr int kPlaneFrames = 6;   // "1.png" to "6.png"
constexpr const char* kHandPicture = "6.png";
constexpr uint8_t kHandOpacity = 127;
// The value of pi the angles are computed with.
constexpr float kPi = 3.14159f;

// Returned by strokeDots for an index outside `dots`, so its callers can hold a reference and need
// only check the size.
const std::vector<stage::Sprite*> kNoDots;

float distance(stage::Vec2 a, stage::Vec2 b) { return std::hypot(b.x - a.x, b.y - a.y); }

// A frame showing the whole picture `file`, or null (logged by the texture cache).
stage::RefPtr<stage::SpriteFrame> wholePicture(const std::string& file) {
    stage::RefPtr<stage::Texture2D> texture = stage::TextureCache::getInstance().addImage(file);
    if (!texture) return nullptr;
    const stage::Size size = texture->getContentSize();
    return stage::SpriteFrame::createWithTexture(texture, stage::Rect(0, 0, size.width, size.height));
}

}  // namespace

// Runs only the init without arguments, which sets up the touches, the update and the refresh
// button. The picture, dots, plane and hand need a later call of init(zi, index).
stage::RefPtr<HuaHua> HuaHua::create() { return stage::createWithInit<HuaHua>(); }

HuaHua::~HuaHua() = default;

bool HuaHua::init() {
    if (!Layer::init()) return false;
    setContentSize(stage::Size(kWidth, kHeight));

    listeners::forTouches(this, &HuaHua::begin, &HuaHua::move, &HuaHua::end, &HuaHua::cancle);

    // No other code starts the demonstration: after the set-up, a lifted finger or a refresh it is
    // enough to leave traceState at STATE_NORMAL, and the next update starts the hand.
    scheduleUpdate();

    addMenu(this, {button(kRefreshPictures, kRefreshPosition, kTagRefresh, [this](stage::Ref*) { restar(); })});
    return true;
}

// The order matters: setZi readies ziSprite, to which puman attaches the dots, and nextTraceable
// looks only at `dots`, so it finds nothing before puman has run. The plane and the hand also
// become children of ziSprite, so they share one coordinate space with the dots.
bool HuaHua::init(const config_zi& zi, int /*index*/) {
    config = zi;
    setZi(config.trace_image);
    puman();
    traceState = STATE_NORMAL;
    currentDot = 0;
    const int first = nextTraceable(0);
    currentStroke = first < 0 ? 0 : first;

    // The plane and the hand start at the first stroke's start, pointing along its first segment.
    stage::Vec2 start;
    float angle = 0.0f;
    if (first >= 0) {
        // `first` has a non-empty dot list, and puman1 fills a list only for a stroke that passed
        // traceable(), so its first two points can be read here.
        const BiHua& stroke = config.strokes[first];
        start = stage::Vec2(stroke.points[0].x, stroke.points[0].y);
        angle = getAngle(start, stage::Vec2(stroke.points[1].x, stroke.points[1].y));
    }

    std::vector<stage::RefPtr<stage::SpriteFrame>> frames;
    for (int i = 1; i <= kPlaneFrames; ++i) {
        // A picture that fails to load is skipped and the animation runs with the remaining
        // frames; with none left the plane stays a still picture.
        if (stage::RefPtr<stage::SpriteFrame> frame = wholePicture(stage::formatString("%d.png", i))) frames.push_back(frame);
    }
    stage::RefPtr<stage::Sprite> planeSprite = stage::Sprite::create("1.png");
    if (!planeSprite) planeSprite = stage::Sprite::create();  // logged; tracing still works
    planeSprite->setPosition(start);
    planeSprite->setRotation(angle);
    planeSprite->setScale(kPlaneScale);
    if (!frames.empty()) {
        planeSprite->runAction(stage::RepeatForever::create(
            stage::Animate::create(stage::Animation::create(std::move(frames), kPlaneFrameSeconds))));
    }
    plane = planeSprite.get();
    ziSprite->addChild(planeSprite, kPlaneZ);

    stage::RefPtr<stage::Sprite> handSprite = stage::Sprite::create(kHandPicture);
    if (!handSprite) handSprite = stage::Sprite::create();
    handSprite->setPosition(start);
    handSprite->setRotation(angle);
    handSprite->setOpacity(kHandOpacity);
    handSprite->setScale(kPlaneScale);
    // Hidden until zidong(true) puts it on a dot.
    handSprite->setVisible(false);
    hand = handSprite.get();
    ziSprite->addChild(handSprite, kHandZ);

    if (first < 0) {
        // Nothing to trace: the character counts as done, silently (the child has won nothing).
        stage::log("HuaHua: %s has no stroke to trace", config.trace_image.c_str());
        finished = true;
        plane->setVisible(false);
    }
    return true;
}

void HuaHua::setZi(const std::string& file) {
    // Anchored at its centre (a sprite's default): the picture is centred on kZiPosition.
    readyZiSprite(this, ziSprite, kZiZ);
    // If the picture cannot be loaded, the sprite's frame is left alone and the set-up goes on.
    if (stage::RefPtr<stage::SpriteFrame> frame = wholePicture(file)) ziSprite->setSpriteFrame(frame.get());
}

// ---- the dots ----------------------------------------------------------------------------------

void HuaHua::puman() { puman1(); }

void HuaHua::puman1() {
    stage::RefPtr<stage::SpriteBatchNode> batch = stage::SpriteBatchNode::create(kDotPicture, kDotCapacity);
    // Without the dot picture the dots are empty sprites: invisible, but the tracing still follows them.
    stage::RefPtr<stage::Node> parent = batch ? stage::RefPtr<stage::Node>(batch) : stage::Node::create();
    parent->setTag(kTagDots);
    // With the parent at the origin, a dot's position equals its stroke coordinates in ziSprite's
    // space, the space begin and move convert the touch into.
    parent->setPosition(stage::Vec2(0.0f, 0.0f));
    ziSprite->addChild(parent);

    // One entry per stroke, so an index into `dots` is also an index into config.strokes. A stroke
    // that can't be traced keeps an empty list: if stroke 1 of 3 is such a one, nextTraceable(1)
    // returns 2.
    dots.assign(static_cast<size_t>(std::clamp(config.stroke_count, 0, config_zi::kMaxStrokes)), {});
    for (size_t s = 0; s < dots.size(); ++s) {
        const BiHua& stroke = config.strokes[s];
        if (!stroke.traceable()) continue;  // left out of tracing
        const int count = std::min(stroke.count, BiHua::kMaxPoints);
        std::vector<stage::Vec2> places;
        for (int k = 0; k + 1 < count; ++k) {
            const stage::Vec2 a(stroke.points[k].x, stroke.points[k].y);
            const stage::Vec2 b(stroke.points[k + 1].x, stroke.points[k + 1].y);
            // A segment 3.7 spacings long gives n = 3, with dots at 0, 1/3 and 2/3 of its length.
            // Its end is left to the next segment, which starts there, so corners get no double
            // dot. The minimum of 1 keeps the start of a segment shorter than one spacing.
            const int n = std::max(1, static_cast<int>(distance(a, b) / kDotSpacing));
            for (int j = 0; j < n; ++j) {
                const float t = static_cast<float>(j) / static_cast<float>(n);
                places.emplace_back(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
            }
        }
        // The loop places only segment starts, so the last point of the stroke is added here.
        places.emplace_back(stroke.points[count - 1].x, stroke.points[count - 1].y);
        for (const stage::Vec2& at : places) {
            stage::RefPtr<stage::Sprite> dot =
                batch ? stage::Sprite::createWithTexture(stage::RefPtr<stage::Texture2D>(batch->getTexture()))
                      : stage::Sprite::create();
            dot->setPosition(at);
            dot->setScale(kDotScale);
            // A plain pointer: the parent node owns the dot. Collected dots are hidden, not
            // removed, so the pointers stay valid and a stroke can be shown again.
            dots[s].push_back(dot.get());
            parent->addChild(dot);
        }
    }
}

const std::vector<stage::Sprite*>& HuaHua::strokeDots() const {
    if (currentStroke < 0 || static_cast<size_t>(currentStroke) >= dots.size()) return kNoDots;
    return dots[static_cast<size_t>(currentStroke)];
}

int HuaHua::nextTraceable(int from) const {
    for (int s = std::max(from, 0); static_cast<size_t>(s) < dots.size(); ++s) {
        if (!dots[static_cast<size_t>(s)].empty()) return s;
    }
    return -1;
}

// ---- the plane -----------------------------------------------------------------------------------

float HuaHua::getAngle(stage::Vec2 a, stage::Vec2 b) {
    // The result is in degrees, clockwise from the positive y direction. From (0, 0), the point
    // (1, 1) gives 45, (1, -1) gives 135, (-1, -1) gives 225 and (-1, 1) gives 315.
    const float x = b.x - a.x;
    const float y = b.y - a.y;
    // Handled first because the division below needs a non-zero x. Two equal points also end here
    // and give 180.
    if (x == 0.0f) return y > 0.0f ? 0.0f : 180.0f;
    if (y == 0.0f) return x < 0.0f ? -90.0f : 90.0f;
    const float r = std::fabs(std::atan(y / x)) * 180.0f / kPi;
    if (x > 0.0f && y > 0.0f) return 90.0f - r;
    if (x > 0.0f) return 90.0f + r;
    if (y < 0.0f) return 270.0f - r;
    return 270.0f + r;
}

void HuaHua::setPlane(bool moveIt) {
    const std::vector<stage::Sprite*>& line = strokeDots();
    const int n = static_cast<int>(line.size());
    if (n < 2 || !plane) return;  // a traceable stroke always has two dots or more
    // The last dot has no segment after it, so the last segment is used: with 5 dots, currentDot
    // 4, or 5 just after the last was collected, gives i = 3.
    const int i = currentDot + 1 < n ? std::max(currentDot, 0) : n - 2;
    plane->setRotation(getAngle(line[i]->getPosition(), line[i + 1]->getPosition()));
    if (moveIt) plane->setPosition(line[i]->getPosition());
}

// ---- the demonstration ---------------------------------------------------------------------------

void HuaHua::update(float /*dt*/) {
    // When the hand reaches the end of a stroke the state falls back to STATE_NORMAL, so the
    // demonstration repeats until a touch takes the plane or the character is finished.
    if (traceState != STATE_DEMO && traceState != STATE_TRACING && traceState != STATE_STROKE_DONE && !finished) {
        zidong(true);
    }
}

void HuaHua::zidong(bool on) {
    if (!hand) return;
    // Stops a chain of moves still under way, so that two never drive the hand at once.
    hand->stopAllActions();
    if (!on) {
        hand->setVisible(false);
        // Only a running demonstration is reset; the tracing states are left as they are.
        if (traceState == STATE_DEMO) traceState = STATE_NORMAL;
        return;
    }
    const std::vector<stage::Sprite*>& line = strokeDots();
    if (currentDot < 0 || currentDot >= static_cast<int>(line.size())) return;
    hand->setPosition(line[currentDot]->getPosition());
    hand->setVisible(true);
    traceState = STATE_DEMO;
    getAnimation(currentStroke, currentDot);
}

// Moves the hand along one segment; the callback then asks for the next, so the chain runs dot by
// dot. Dividing the distance by kHandSpeed keeps the speed even over segments of different length.
void HuaHua::getAnimation(int stroke, int dot) {
    if (stroke < 0 || static_cast<size_t>(stroke) >= dots.size()) return;
    const std::vector<stage::Sprite*>& line = dots[static_cast<size_t>(stroke)];
    if (dot < 0 || dot + 1 >= static_cast<int>(line.size())) {
        zidong(false);
        return;
    }
    const stage::Vec2 from = line[dot]->getPosition();
    const stage::Vec2 to = line[dot + 1]->getPosition();
    hand->setRotation(getAngle(from, to));
    hand->runAction(stage::Sequence::create(stage::MoveTo::create(distance(from, to) / kHandSpeed, to),
                                            stage::CallFunc::create([this, dot] { moveCallBack(dot + 1); })));
}

void HuaHua::moveCallBack(int dot) {
    // With 5 dots the hand makes 4 moves, and the call with dot = 4 ends the demonstration.
    if (dot >= static_cast<int>(strokeDots().size()) - 1) {
        zidong(false);
    } else {
        getAnimation(currentStroke, dot);
    }
}

// ---- touches ------------------------------------------------------------------------------------

bool HuaHua::begin(stage::Touch* touch, stage::Event* /*event*/) {
    if (!ziSprite || !plane) return false;
    const stage::Vec2 at = ziSprite->convertToNodeSpace(touch->getLocation());
    // A touch must start within kReach of the plane; elsewhere it is refused and the demonstration
    // goes on.
    if (distance(at, plane->getPosition()) > kReach) return false;
    stage::log("HuaHua::begin");
    zidong(false);
    traceState = STATE_TRACING;
    return true;
}

void HuaHua::move(stage::Touch* touch, stage::Event* /*event*/) {
    const stage::Vec2 at = ziSprite->convertToNodeSpace(touch->getLocation());
    plane->setPosition(at);
    // The plane has already followed the finger, but nothing more is collected until a new touch,
    // or after the last stroke until a refresh.
    if (finished || traceState == STATE_STROKE_DONE) return;

    const std::vector<stage::Sprite*>& line = strokeDots();
    if (currentDot < 0 || currentDot >= static_cast<int>(line.size())) return;
    // Dots are collected strictly in order and at most one per move event; reaching a later dot
    // first has no effect.
    stage::Sprite* next = line[currentDot];
    if (distance(at, next->getPosition()) > kReach) return;
    next->setVisible(false);
    currentDot += 1;
    // Turns the plane toward the next dot but leaves it under the finger.
    setPlane(false);
    if (currentDot < static_cast<int>(line.size())) return;

    // The stroke is complete: the rest of this touch collects nothing.
    currentDot = 0;
    traceState = STATE_STROKE_DONE;
    const int following = nextTraceable(currentStroke + 1);
    if (following >= 0) {
        currentStroke = following;
        setPlane(false);
    } else {
        currentStroke = std::max(nextTraceable(0), 0);
        // Keeps update from starting the hand again and makes move return early, so the win sound
        // plays once per completed character.
        finished = true;
        plane->setVisible(false);
        playeSound(WINSOUND);
    }
}

void HuaHua::end(stage::Touch* /*touch*/, stage::Event* /*event*/) {
    stage::log("HuaHua::end");
    isYiBi();
    traceState = STATE_NORMAL;
}

void HuaHua::cancle(stage::Touch* touch, stage::Event* event) {
    // A touch taken away by the system counts as a lifted finger: otherwise the layer would stay in
    // STATE_TRACING, with the demonstration stopped and a stroke half collected, until the next touch.
    end(touch, event);
}

void HuaHua::isYiBi() {
    // Lifted after 3 of 8 dots, currentDot is 3: all 8 are shown again and counting restarts at 0.
    // At 0 only the plane goes back to the first dot.
    if (currentDot != 0) {
        // Lifted in the middle of a stroke: the stroke starts over.
        for (stage::Sprite* dot : strokeDots()) dot->setVisible(true);
        currentDot = 0;
    }
    setPlane(true);
}

// ---- refresh and sound ---------------------------------------------------------------------------

void HuaHua::restar() {
    playEffect(kClickSound);
    for (const std::vector<stage::Sprite*>& line : dots) {
        for (stage::Sprite* dot : line) dot->setVisible(true);
    }
    const int first = nextTraceable(0);
    // With nothing to trace this is 0, whose dot list is empty or absent, so setPlane below
    // returns without touching the plane.
    currentStroke = std::max(first, 0);
    currentDot = 0;
    // A character with nothing to trace stays done, its plane hidden.
    finished = first < 0;
    if (plane) plane->setVisible(!finished);
    setPlane(true);
    // If the hand was in the middle of a stroke, the next update calls zidong(true), which stops
    // its old moves and starts it from the first dot.
    traceState = STATE_NORMAL;
}

void HuaHua::playeSound(SoundType type) {
    if (type != WINSOUND) return;
    stage::log("WINSOUND");
    playEffect(kWinSound);
}
