// AppleLayer: what the three Apple episodes share beyond StoryLayer: the story's place in the
// progress flags and its three scenes, the big number picture with its voice, the apples that the
// child drags in Apple 1 and 2 and the physics world those two episodes run in.
//
// Apple 1 and 2 are built in a scene with a physics world: the loading scene creates the layer with
// create(), then hands it the scene's world with setPhyWorld(world) before adding it to the scene, so
// the episode's initialisation runs before the world is known and the bodies are made in
// setPhyWorld. Every body is attached through PhysicsWorld::addBody(node, body); a body whose apple
// is replaced (Apple 1's falling apples) or counted into the basket is taken out (removeFromWorld) in
// the same frame, so no body outlives its node or moves an apple the episode has placed.
//
// Not here: any one episode's objects, voices or timings (Apple1, Apple2, Apple3).
// Depends on: StoryLayer, engine/physics (bodies, world), engine/scene.
#pragma once

#include <string>
#include <vector>

#include "Classes/StoryLayer.h"

namespace stage {
class PhysicsBody;
class PhysicsWorld;
class Sprite;
class Touch;
class Animation;
}  // namespace stage

class AppleLayer : public StoryLayer {
public:
    static constexpr int kAppleStory = 3;
    static constexpr int kAppleCount = 10;
    static constexpr const char* kAppleFrame = "apple.png";
    static constexpr const char* kNumberFrame = "apple_number%d.png";  // 1 to 10: 一 to 十
    static constexpr const char* kNumberVoice = "number%d";
    static constexpr const char* kPickSound = "dianpingguo.wav";
    // Where dropped apples are kept: one thrown out of it is put back at kPutBackAt.
    static constexpr stage::Rect kPlayArea{-20.0f, -20.0f, 1044.0f, 596.0f};
    static constexpr stage::Vec2 kPutBackAt{288.0f, 288.0f};
    // An apple let go with the finger this low is raised by as much first, clear of the screen edge.
    static constexpr float kRaiseBelow = 35.0f;
    static constexpr stage::Vec2 kDropVelocity{0.0f, -300.0f};

    // --- the physics world (Apple 1 and 2) ------------------------------------------------------
    // Keeps the scene's world (not owned) and builds the episode's bodies in it (initlizeWorld).
    void setPhyWorld(stage::PhysicsWorld* world);
    virtual void initlizeWorld() {}
    stage::PhysicsWorld* getPhysicsWorld() const { return physicsWorld; }

    // --- for the tools and the tests -------------------------------------------------------------
    stage::Sprite* getApple(int i) const { return apples.at(static_cast<size_t>(i)); }
    stage::Sprite* getCurrentApple() const { return _currentApple; }
    int getCurrentIndex() const { return currentIndex; }
    stage::Sprite* getNumberSprite() const { return numberSprite; }

protected:
    // `quietLock`: the lock of Apple 1 and 2 reports no failed check.
    AppleLayer(int number, bool quietLock);

    // The screen's edge box (1024 x 576 at the centre, border 3, the default material) on an empty
    // node of the layer, tag 0: dropped apples rest on its bottom edge.
    void addScreenEdges();
    // The first apple, in index order, whose box holds the touch; -1 for none.
    int isTapApple(stage::Touch* touch);
    // Every apple of `list` that has left kPlayArea is put back at kPutBackAt.
    template <class List>
    static void putBackLostApples(const List& list);
    // The body attached to the node in this episode's world, or null.
    stage::PhysicsBody* bodyOf(const stage::Node* node) const;
    // Lets the apple fall from where it is: its body (if any) dynamic, moving down at kDropVelocity.
    void dropWithBody(stage::Sprite* apple);
    // The number picture for `progress` at `at`, scale 0, made on first use at `z`: it grows to full
    // size in 1.0 s and, 0.5 s later, numberDidAppear. Also says the number ("number<progress>").
    void showNumberAt(stage::Vec2 at, int z);
    virtual void numberDidAppear();
    // Apple 1 and 2: once ten apples are counted, the number has gone and the guide is back up, the
    // episode's closing (gameOver) starts, once. A child may call the guide while the last apple is
    // still falling: the closing then waits for the guide, whose leave would otherwise silence the
    // closing line and open touch in the middle of it (and, in Apple 2, start it a second time).
    void endWhenReady();
    // In Apple 1 and 2 the guide's leave opens touch only while apples remain: after the tenth,
    // touch stays shut until the go button. (Apple 3's closing is the guide's talk itself.)
    bool leaveOpensTouch() const override { return getEpisode().number == 3 || progress < kAppleCount; }
    // A frame animation of the picture files named by `format` for first..last.
    static stage::RefPtr<stage::Animation> pictureAnimation(const char* format, int first, int last, float delay);
    // A frame animation of the picture files, in order.
    static stage::RefPtr<stage::Animation> pictureAnimation(const std::vector<std::string>& files, float delay);

    stage::PhysicsWorld* physicsWorld = nullptr;  // the scene's, not owned
    std::vector<stage::Sprite*> apples;           // by index; owned by the layer
    stage::Sprite* _currentApple = nullptr;       // owned by the layer
    int currentIndex = 0;
    stage::Sprite* numberSprite = nullptr;        // owned by the layer

private:
    bool numberShowing_ = false;  // from showNumberAt to numberDidAppear
    bool ending_ = false;         // the closing has started
};

#include "engine/scene/Sprite.h"

template <class List>
void AppleLayer::putBackLostApples(const List& list) {
    for (const auto& apple : list) {
        if (!kPlayArea.containsPoint(apple->getPosition())) apple->setPosition(kPutBackAt);
    }
}
