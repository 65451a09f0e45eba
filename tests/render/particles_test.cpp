// Particle systems: reading particle files, emission over time (duration, life and its variance,
// stop, reset, removal when finished) in the headless scene graph, and their pixels offscreen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets/FileUtils.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/render/CountingRenderer.h"
#include "engine/scene/ParticleSystem.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/TempDir.h"

using namespace render_test;

namespace {

namespace fs = std::filesystem;

// A particle file with the keys the asset tool writes; `extra` overrides or adds keys.
std::string particleFile(const std::string& extra) {
    // `extra` goes in after the defaults and before the closing tags, so a key repeated there
    // comes later than its default. Overriding therefore rests on the reader keeping the last
    // value of a repeated key, which the first test checks. The zero variances and zero speed make
    // counts and pixels predictable.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>maxParticles</key><integer>20</integer>
<key>duration</key><real>2</real>
<key>emissionRate</key><real>0</real>
<key>emitterType</key><integer>0</integer>
<key>particleLifespan</key><real>1</real>
<key>particleLifespanVariance</key><real>0</real>
<key>angle</key><real>90</real>
<key>angleVariance</key><real>0</real>
<key>sourcePositionx</key><real>0</real>
<key>sourcePositiony</key><real>0</real>
<key>sourcePositionVariancex</key><real>0</real>
<key>sourcePositionVariancey</key><real>0</real>
<key>speed</key><real>0</real>
<key>speedVariance</key><real>0</real>
<key>gravityx</key><real>0</real>
<key>gravityy</key><real>0</real>
<key>startParticleSize</key><real>40</real>
<key>finishParticleSize</key><real>-1</real>
<key>startColorRed</key><real>1</real>
<key>startColorGreen</key><real>0</real>
<key>startColorBlue</key><real>0</real>
<key>startColorAlpha</key><real>1</real>
<key>finishColorRed</key><real>1</real>
<key>finishColorGreen</key><real>0</real>
<key>finishColorBlue</key><real>0</real>
<key>finishColorAlpha</key><real>1</real>
<key>blendFuncSource</key><integer>770</integer>
<key>blendFuncDestination</key><integer>1</integer>
<key>textureFileName</key><string>dot.png</string>
)" + extra + "</dict></plist>\n";
}

// Adds a temporary resource folder to RenderTest. Tests write a particle file into it with load(),
// attach the system to the scene and advance time with run().
class ParticleTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // Makes `fx` before anything is written into it, because an ofstream does not create
        // missing folders.
        fs::create_directories(dir / "fx");
        // The texture lives beside the particle file, in a folder that is not a search path.
        std::vector<uint8_t> white(8 * 8 * 4, 255);
        // Opaque white leaves the particle colour as the file gives it, so the drawing test can
        // expect pure red.
        ASSERT_TRUE(writeRgbaAsPNG((dir / "fx" / "dot.png").string(), 8, 8, white));
        FileUtils::getInstance().setResourceRoot(dir.string());
    }
    // Both singletons go after each test, since the tests reuse the relative names fx/p.plist and
    // fx/dot.png in different temporary folders.
    void TearDown() override {
        RenderTest::TearDown();
        TextureCache::destroyInstance();
        FileUtils::destroyInstance();
    }
    // The stream is a temporary, so the file is flushed and closed by the end of the statement and
    // can be read at once. An existing file is replaced.
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    // Runs `seconds` of 1/60 s frames without drawing.
    void run(float seconds) {
        // Adding 0.5 rounds to the nearest frame, where plain truncation could lose one to float
        // error: 0.43 s is 25.8 frames and runs 26, 0.5 s runs 30.
        for (int i = 0, n = int(seconds * 60.0f + 0.5f); i < n; ++i) Director::getInstance()->mainLoop(1.0f / 60.0f);
    }
    // Each call overwrites the same file. The result is null when the file can't be used, so
    // callers assert on it before going on.
    RefPtr<ParticleSystemQuad> load(const std::string& extra = "") {
        write("fx/p.plist", particleFile(extra));
        return ParticleSystemQuad::create("fx/p.plist");
    }

    // Must stay declared before `dir`, whose initialiser reads it: members are initialised in
    // order of declaration.
    stage::test::TempDir tmp{"zg_particles"};
    fs::path dir = tmp.path();
};

}  // namespace

TEST_F(ParticleTest, ReadsTheFileAndFindsTheTextureBesideIt) {
    // emitterType now stands twice in the file, 0 from the defaults and then 1, and the mode below
    // shows which one wins.
    RefPtr<ParticleSystemQuad> p = load("<key>emitterType</key><integer>1</integer><key>maxRadius</key><real>50</real>");
    ASSERT_NE(p, nullptr);
    const ParticleSystem::Config& c = p->getConfig();
    EXPECT_EQ(c.maxParticles, 20);
    EXPECT_FLOAT_EQ(c.duration, 2.0f);
    EXPECT_EQ(c.mode, ParticleSystem::Mode::RADIUS) << "a repeated key keeps its last value";
    EXPECT_FLOAT_EQ(c.startRadius, 50.0f);
    EXPECT_FLOAT_EQ(c.startSize, 40.0f);
    // 20 particles over a lifespan of 1 s give 20 per second. The later tests count on this rate.
    EXPECT_FLOAT_EQ(p->getEmissionRate(), 20.0f) << "rate 0 means maxParticles per lifespan";
    ASSERT_NE(p->getTexture(), nullptr);
    // Looks for the tail of the path, so the temporary folder in front of it doesn't matter.
    EXPECT_NE(p->getTexture()->getPath().find("fx/dot.png"), std::string::npos);
    // (SRC_ALPHA, ONE) on premultiplied pictures draws as (ONE, ONE).
    EXPECT_EQ(p->getBlendFunc(), (BlendFunc{BlendFunc::ONE, BlendFunc::ONE}));
}

TEST_F(ParticleTest, BrokenFilesGiveNullAndALogLine) {
    // Must exist before the failing create() calls so that their log lines are caught.
    ScopedLogCapture capture;
    EXPECT_EQ(ParticleSystemQuad::create("fx/missing.plist"), nullptr);
    // Well-formed XML, but with an array at the top where a particle file has a dict.
    write("fx/bad.plist", "<plist><array><integer>1</integer></array></plist>");
    EXPECT_EQ(ParticleSystemQuad::create("fx/bad.plist"), nullptr);
    write("fx/garbage.plist", "\x01\x02 not xml");
    EXPECT_EQ(ParticleSystemQuad::create("fx/garbage.plist"), nullptr);
    EXPECT_TRUE(capture.contains("fx/missing.plist"));
    EXPECT_TRUE(capture.contains("fx/bad.plist"));

    // A forged particle count is capped; a missing texture draws nothing but the system still runs.
    RefPtr<ParticleSystemQuad> p = load("<key>maxParticles</key><integer>2000000000</integer>"
                                        "<key>textureFileName</key><string>nowhere.png</string>");
    ASSERT_NE(p, nullptr);
    // 2000000000 still fits a signed 32-bit integer, so it is the cap that is tested here and not
    // an overflow while parsing.
    EXPECT_EQ(p->getTotalParticles(), ParticleSystem::kMaxParticles);
    EXPECT_EQ(p->getTexture(), nullptr);
}

TEST_F(ParticleTest, EmitsForItsDurationThenDiesOutAndRemovesItself) {
    RefPtr<ParticleSystemQuad> p = load();
    ASSERT_NE(p, nullptr);
    // `p` keeps its own reference, so the system can still be asked for its parent after the scene
    // has let it go.
    p->setAutoRemoveOnFinish(true);
    scene->addChild(p);
    run(0.5f);
    // 20 per second for 0.5 s.
    EXPECT_NEAR(double(p->getParticleCount()), 10.0, 1.0);
    run(1.0f);
    // Steady state: one born every 0.05 s, each living 1 s; never more than maxParticles.
    EXPECT_LE(p->getParticleCount(), 20u);
    EXPECT_GE(p->getParticleCount(), 18u);
    EXPECT_TRUE(p->isActive());
    // 30 + 60 + 36 frames make 126, or 2.1 s, just past the duration of 2 s.
    run(0.6f);  // 2.1 s: the duration is over
    EXPECT_FALSE(p->isActive());
    EXPECT_GT(p->getParticleCount(), 0u) << "living particles finish their life";
    EXPECT_EQ(p->getParent(), scene.get());
    // Brings the time to 3.2 s. The last particle is born by 2.0 s and lives 1 s, so all are gone
    // by about 3.0 s.
    run(1.1f);
    EXPECT_EQ(p->getParticleCount(), 0u);
    EXPECT_EQ(p->getParent(), nullptr) << "removed itself when finished";
}

TEST_F(ParticleTest, LifeAndVarianceSetInCodeBoundEveryParticle) {
    // The game's burst: duration 2, life 0.3, variance 0.12.
    RefPtr<ParticleSystemQuad> p = load("<key>duration</key><real>-1</real><key>emissionRate</key><real>100</real>");
    ASSERT_NE(p, nullptr);
    // The setters run after loading, so they replace the endless duration and the 1 s life from
    // the file.
    p->setDuration(2.0f);
    p->setLife(0.3f);
    p->setLifeVar(0.12f);
    scene->addChild(p);
    run(1.0f);
    EXPECT_LE(p->getParticleCount(), 43u) << "100 per second living at most 0.42 s";
    EXPECT_GE(p->getParticleCount(), 17u) << "and at least 0.18 s";
    run(1.05f);
    EXPECT_FALSE(p->isActive());
    // The time is now about 2.48 s, while a particle born at 2.0 s with the longest life, 0.3 +
    // 0.12, is gone by 2.42 s.
    run(0.43f);
    EXPECT_EQ(p->getParticleCount(), 0u);
    EXPECT_EQ(p->getParent(), scene.get()) << "without auto-remove it stays";
}

TEST_F(ParticleTest, ForeverStopAndReset) {
    RefPtr<ParticleSystemQuad> p = load("<key>duration</key><real>-1</real>");
    ASSERT_NE(p, nullptr);
    scene->addChild(p);
    run(30.0f);
    EXPECT_TRUE(p->isActive()) << "duration -1 runs for ever";
    EXPECT_GE(p->getParticleCount(), 18u);
    p->stopSystem();
    EXPECT_FALSE(p->isActive());
    // Half a second after the stop, particles born in the last half second before it are still
    // alive. Another 0.6 s takes the wait past their 1 s life.
    run(0.5f);
    EXPECT_GT(p->getParticleCount(), 0u);
    run(0.6f);
    EXPECT_EQ(p->getParticleCount(), 0u) << "no new particles after stop";
    p->resetSystem();
    EXPECT_TRUE(p->isActive());
    run(0.25f);
    // 20 per second for 0.25 s gives 5, so the count starts again from zero after the reset.
    EXPECT_NEAR(double(p->getParticleCount()), 5.0, 1.0);
    // No frame runs between this and the count, so the clearing has to happen inside the call.
    p->resetSystem();
    EXPECT_EQ(p->getParticleCount(), 0u) << "reset clears the living particles";
}

TEST_F(ParticleTest, NotRunningSceneMeansNoSimulationAndNoLeak) {
    // Never added to the scene, so the frames that follow must not reach it.
    RefPtr<ParticleSystemQuad> p = load();
    ASSERT_NE(p, nullptr);
    run(1.0f);
    EXPECT_EQ(p->getParticleCount(), 0u) << "a system outside the running scene does not emit";
    EXPECT_EQ(p->getReferenceCount(), 1u) << "nothing but the caller holds it";
}

TEST_F(ParticleTest, DrawsItsParticlesInOneDrawCall) {
    RefPtr<ParticleSystemQuad> p = load("<key>duration</key><real>-1</real>");
    ASSERT_NE(p, nullptr);
    p->setPosition(300, 200);
    scene->addChild(p);
    run(1.0f);
    // An assertion that ends the test, because the pixel checks below mean nothing without
    // particles.
    ASSERT_GE(p->getParticleCount(), 18u);
    // All particles sit at the emitter (speed 0): a 40-point red square around (300, 200).
    EXPECT_TRUE(colorNear(frameAt(300, 200), Color4B{255, 0, 0, 255}));
    // Half of 40 is 20, so 25 points to the right is outside. The next probe, 15 across and 15 up,
    // is about 21 from the centre: a square covers it, a disc of radius 20 would not.
    EXPECT_TRUE(colorNear(target->readPixel(300 + 25, 200), Color4B::BLACK));
    EXPECT_TRUE(colorNear(target->readPixel(300 - 15, 200 + 15), Color4B{255, 0, 0, 255}));
    EXPECT_EQ(target->getRenderer().getFrameStats().drawCalls, 1u);
    // One quad per living particle, all within the single draw call.
    EXPECT_EQ(target->getRenderer().getFrameStats().quads, p->getParticleCount());

    // FREE particles stay where they were emitted when the emitter moves.
    p->setPosition(700, 200);
    // No time is run after the move, so no particle has been born at the new place that could
    // light (700, 200).
    EXPECT_TRUE(colorNear(frameAt(300, 200), Color4B{255, 0, 0, 255}));
    EXPECT_TRUE(colorNear(target->readPixel(700, 200), Color4B::BLACK));
    // The same living particles are drawn again, and the position type alone decides whether they
    // follow the emitter.
    p->setPositionType(ParticleSystem::PositionType::GROUPED);
    EXPECT_TRUE(colorNear(frameAt(700, 200), Color4B{255, 0, 0, 255})) << "GROUPED ones move along";
}
