// Fuzzes the particle-file reader and what a system does with what it read: any file must be read
// without a crash, a read past it or undefined behaviour; an accepted file must give a config within
// its bounds; and the system must then emit, simulate and draw through frames of every length (none,
// a normal one, a long one), stop and start again, keeping within its particle count and drawing
// premultiplied colours.
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "tests/fuzz/FuzzResources.h"
#include "tests/support/TestPictures.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace stage;

namespace {

// A system runs as many particles as its file asks for (up to kMaxParticles); a big count is a slow
// input, not a fault, so only this many are simulated here.
constexpr int kMaxParticlesSimulated = 200;
// Frame lengths, in seconds, run in this order: none, normal ones, a long one, normal ones again.
constexpr float kFrames[] = {0.0f, 1.0f / 60.0f, 1.0f / 60.0f, 0.5f, 1.0f / 60.0f, 0.0f, 1.0f / 60.0f};

// Checks every draw: the system's own texture, no more quads than particles, premultiplied colours.
class CheckingRenderer final : public Renderer {
public:
    const Texture2D* expectedTexture = nullptr;
    size_t maxQuads = 0;
    size_t drawn = 0;

    void drawQuads(const Texture2D* texture, const Quad* quads, size_t count, BlendFunc) override {
        if (!texture || texture != expectedTexture || count > maxQuads) std::abort();
        for (size_t i = 0; i < count; ++i) {
            for (const Vertex* v : {&quads[i].bl, &quads[i].br, &quads[i].tl, &quads[i].tr}) {
                if (v->color.r > v->color.a || v->color.g > v->color.a || v->color.b > v->color.a) std::abort();
            }
        }
        drawn += count;
    }
    void beginClipStencil(float) override {}
    void beginClipContent(bool) override {}
    void endClip() override {}
};

void checkConfig(const ParticleSystem::Config& c) {
    if (c.maxParticles < 0 || c.maxParticles > ParticleSystem::kMaxParticles) std::abort();
    if (!(c.emissionRate >= 0.0f) || !(c.life >= 0.0f)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::useFreshResourceRoot("fuzz_particles");
    // A picture beside the particle file and one at the root, for the two ways a file finds its
    // texture; the seeds and the dictionary name "dot.png" and "root.png".
    std::filesystem::create_directories(fuzzing::resourceDir() + "/fx");
    const std::vector<uint8_t> dot = stage::test::greyPng(4, 4), root = stage::test::greyPng(2, 2);
    fuzzing::writeInputAs("fx/dot.png", dot.data(), dot.size());
    fuzzing::writeInputAs("root.png", root.data(), root.size());
    Director::getInstance()->runWithScene(Scene::create());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::writeInputAs("fx/p.plist", data, size);
    RefPtr<ParticleSystemQuad> system = ParticleSystemQuad::create("fx/p.plist");
    if (!system) return 0;
    checkConfig(system->getConfig());
    if (system->getTotalParticles() > kMaxParticlesSimulated) system->setTotalParticles(kMaxParticlesSimulated);
    // The position type follows the input's length, so every type meets every kind of file.
    constexpr ParticleSystem::PositionType kTypes[] = {ParticleSystem::PositionType::FREE,
                                                       ParticleSystem::PositionType::RELATIVE,
                                                       ParticleSystem::PositionType::GROUPED};
    system->setPositionType(kTypes[size % 3]);
    system->setPosition(300, 200);
    system->setAutoRemoveOnFinish(size % 2 == 0);

    Director* director = Director::getInstance();
    Scene* scene = director->getRunningScene();
    scene->addChild(system);
    CheckingRenderer renderer;
    renderer.expectedTexture = system->getTexture();
    for (int round = 0; round < 2; ++round) {
        for (float dt : kFrames) {
            director->mainLoop(dt);
            const size_t limit = size_t(system->getTotalParticles());
            if (system->getParticleCount() > limit) std::abort();
            renderer.maxQuads = system->getParticleCount();
            if (system->getParent()) scene->visit(renderer, AffineTransform::IDENTITY);
        }
        // Stopping lets the particles die out; resetting starts the system over.
        system->stopSystem();
        if (system->isActive()) std::abort();
        director->mainLoop(1.0f / 60.0f);
        system->resetSystem();
        if (system->getParticleCount() != 0) std::abort();
    }
    if (system->getParent()) system->removeFromParent();
    return 0;
}
