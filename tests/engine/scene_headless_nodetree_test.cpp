// The tools' view of the scene graph: dump prints, for every node, the same world centre that find
// prints and tapnode touches, however the node is anchored, placed and scaled; and an animated
// sprite is found under the frame it shows.
#include <gtest/gtest.h>

#include "engine/actions/Animate.h"
#include "engine/assets/Animation.h"
#include "engine/assets/Image.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/base/Strings.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "platform/headless/HeadlessHost.h"
#include "platform/headless/NodeTree.h"

#include <vector>

using namespace stage;

namespace {

// The "pos=X,Y" the dump prints on the line of the first node showing `name`.
std::string dumpedPosition(const Node* root, const std::string& name) {
    const std::string tree = dumpNodeTree(root);
    const size_t line = tree.find("res=\"" + name + "\"");
    if (line == std::string::npos) return "not dumped";
    const size_t pos = tree.find("pos=", line);
    return tree.substr(pos + 4, tree.find(' ', pos) - pos - 4);
}

RefPtr<Texture2D> whiteTexture(int w, int h) {
    return Texture2D::createWithImage(
        Image::fromPremultipliedRgba(w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 255)), "white.png");
}

}  // namespace

TEST(HeadlessNodeTree, DumpAndFindGiveOneCentreHoweverANodeIsAnchored) {
    HeadlessHost host;
    RefPtr<Scene> scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    RefPtr<Texture2D> texture = whiteTexture(80, 40);

    struct Case {
        const char* name;
        Vec2 anchor;          // of the picture inside its button
        Vec2 position;        // of the picture inside its button
        float buttonScale;
        Vec2 centre;          // where find, tapnode and dump put it
    };
    // The button's box is 80 x 40 at (300, 200), anchored at its centre; the pictures fill it the way
    // a push button's or a menu item's do.
    const Case cases[] = {
        {"corner.png", {0, 0}, {0, 0}, 1.0f, {300, 200}},
        {"middle.png", {0.5f, 0.5f}, {40, 20}, 1.0f, {300, 200}},
        {"top-right.png", {1, 1}, {80, 40}, 1.0f, {300, 200}},
        {"scaled.png", {0, 0}, {0, 0}, 2.0f, {300, 200}},
        {"shifted.png", {0, 0}, {10, 0}, 2.0f, {320, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<Node> button = Node::create();
        button->setAnchorPoint({0.5f, 0.5f});
        button->setContentSize({80, 40});
        button->setPosition(300, 200);
        button->setScale(c.buttonScale);
        RefPtr<Sprite> picture = Sprite::createWithTexture(texture);
        SpriteFrameCache::getInstance().addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, 80, 40)),
                                                       c.name);
        picture->setSpriteFrame(std::string(c.name));
        picture->setAnchorPoint(c.anchor);
        picture->setPosition(c.position);
        button->addChild(picture);
        scene->addChild(button);

        std::vector<Node*> found = findVisibleNodesShowing(scene.get(), c.name);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(worldCentreOf(found[0]), c.centre);
        EXPECT_EQ(dumpedPosition(scene.get(), c.name), formatString("%.1f,%.1f", c.centre.x, c.centre.y));
        scene->removeChild(button);
    }
}

TEST(HeadlessNodeTree, AnAnimatedSpriteIsFoundUnderTheFrameItShowsNow) {
    HeadlessHost host;
    RefPtr<Scene> scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    RefPtr<Texture2D> texture = whiteTexture(32, 8);
    std::vector<RefPtr<SpriteFrame>> frames;
    for (int i = 0; i < 4; ++i) {
        frames.push_back(SpriteFrame::createWithTexture(texture, Rect(float(i * 8), 0, 8, 8)));
        SpriteFrameCache::getInstance().addSpriteFrame(frames.back(), formatString("eat%d.png", i));
    }
    RefPtr<Sprite> sprite = Sprite::createWithSpriteFrameName("eat0.png");
    sprite->setPosition(100, 100);
    scene->addChild(sprite);
    sprite->runAction(Animate::create(Animation::create(frames, 0.25f, 1)));

    // A quarter second a frame: the name the tools see moves on with the picture.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const std::string shown = formatString("eat%d.png", i);
        ASSERT_EQ(findVisibleNodesShowing(scene.get(), shown).size(), 1u);
        EXPECT_NE(dumpNodeTree(scene.get()).find("res=\"" + shown + "\""), std::string::npos);
        for (int other = 0; other < 4; ++other) {
            if (other == i) continue;
            EXPECT_TRUE(findVisibleNodesShowing(scene.get(), formatString("eat%d.png", other)).empty()) << other;
        }
        host.advance(0.25);
    }
}
