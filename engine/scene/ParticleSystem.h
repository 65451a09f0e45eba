// ParticleSystem: sparkles, splashes and bursts, read from particle files and drawn as quads.
//
// A particle file is an XML plist of flat keys (see tools/assetgen/README.md for the full list):
// how many particles live at once (maxParticles), how long the emitter runs (duration, -1 = for
// ever), how often it emits (emissionRate; 0 = maxParticles / particleLifespan), each particle's life
// and its variance, the emitter type (0 gravity: angle, speed, gravity, radial and tangential
// acceleration; 1 radius: the particle circles from maxRadius to minRadius at rotatePerSecond), start
// and finish size, rotation and colour with variances, the blend factors and the texture file
// (looked for beside the particle file first, then through the search paths).
//
// Simulation runs in update() (scheduled while the node is in the running scene, so it works headless
// and stops with its scene); drawing is one drawQuads per frame with the system's texture, so a
// system costs one draw call. Random numbers come from a generator seeded per system in creation
// order: the same script gives the same particles.
//
// Life cycle: a new system is active and emits. stopSystem() stops emitting and lets the living
// particles die out; resetSystem() clears them and starts over. When the duration is over the system
// stops by itself; with setAutoRemoveOnFinish(true) it removes itself from its parent once it has
// stopped and its last particle has died.
//
// Blending: textures are premultiplied, so a file's SRC_ALPHA source factor is drawn as ONE (the
// same picture, without multiplying by alpha twice); the destination factor is kept.
// Not here: particle textures embedded in the file, per-frame texture animation.
// Depends on: Node, the Plist reader, TextureCache, the Renderer interface.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "engine/assets/Plist.h"
#include "engine/assets/Texture2D.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace stage {

class ParticleSystem : public Node {
public:
    static constexpr float DURATION_INFINITY = -1.0f;
    static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1.0f;
    // A file asking for more particles than this gets this many.
    static constexpr int kMaxParticles = 10000;

    enum class Mode { GRAVITY = 0, RADIUS = 1 };
    // FREE: particles stay where they were emitted in the world when the emitter moves. RELATIVE:
    // they stay where they were emitted in the parent. GROUPED: they move with the emitter.
    enum class PositionType { FREE, RELATIVE, GROUPED };

    // Everything a particle file holds, with the file's defaults.
    struct Config {
        int maxParticles = 50;
        float duration = DURATION_INFINITY;
        float emissionRate = 0.0f;
        Mode mode = Mode::GRAVITY;
        float life = 1.0f, lifeVar = 0.0f;
        float angle = 90.0f, angleVar = 0.0f;
        Vec2 sourcePosition, sourcePositionVar;
        // Gravity mode.
        float speed = 0.0f, speedVar = 0.0f;
        Vec2 gravity;
        float radialAccel = 0.0f, radialAccelVar = 0.0f;
        float tangentialAccel = 0.0f, tangentialAccelVar = 0.0f;
        bool rotationIsDir = false;
        // Radius mode.
        float startRadius = 0.0f, startRadiusVar = 0.0f;
        float endRadius = 0.0f, endRadiusVar = 0.0f;
        float rotatePerSecond = 0.0f, rotatePerSecondVar = 0.0f;
        // Look.
        float startSize = 16.0f, startSizeVar = 0.0f;
        float endSize = START_SIZE_EQUAL_TO_END_SIZE, endSizeVar = 0.0f;
        float startSpin = 0.0f, startSpinVar = 0.0f;
        float endSpin = 0.0f, endSpinVar = 0.0f;
        Color4F startColor{1, 1, 1, 1}, startColorVar{0, 0, 0, 0};
        Color4F endColor{1, 1, 1, 0}, endColorVar{0, 0, 0, 0};
        BlendFunc blend{BlendFunc::SRC_ALPHA, BlendFunc::ONE_MINUS_SRC_ALPHA};  // as the file states it
        std::string textureFileName;
    };

    // Reads a particle file; false (with a log line) when it is missing or is not a dictionary.
    static bool loadConfig(const std::string& file, Config& config);
    // The same from parsed plist contents.
    static Config configFromPlist(const PlistValue& dict);

    bool initWithFile(const std::string& file);
    bool initWithConfig(const Config& config, RefPtr<Texture2D> texture);
    std::string getDescription() const override { return "ParticleSystem"; }

    // --- life cycle ----------------------------------------------------------------------------
    void resetSystem();
    void stopSystem();
    // True while emitting (until stopSystem() or the end of the duration).
    bool isActive() const { return active_; }
    void setAutoRemoveOnFinish(bool remove) { autoRemoveOnFinish_ = remove; }
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish_; }
    size_t getParticleCount() const { return particles_.size(); }
    float getElapsed() const { return elapsed_; }

    // --- settings (the file's values until changed) ---------------------------------------------
    void setDuration(float seconds) { config_.duration = seconds; }
    float getDuration() const { return config_.duration; }
    // Particle life in seconds and its variance; apply to particles emitted from now on.
    void setLife(float seconds) { config_.life = seconds; }
    float getLife() const { return config_.life; }
    void setLifeVar(float seconds) { config_.lifeVar = seconds; }
    float getLifeVar() const { return config_.lifeVar; }
    void setTotalParticles(int count);
    int getTotalParticles() const { return config_.maxParticles; }
    void setEmissionRate(float perSecond) { emissionRate_ = perSecond; }
    float getEmissionRate() const { return emissionRate_; }
    void setPositionType(PositionType type) { positionType_ = type; }
    PositionType getPositionType() const { return positionType_; }
    void setSourcePosition(Vec2 position) { config_.sourcePosition = position; }
    void setPosVar(Vec2 variance) { config_.sourcePositionVar = variance; }
    void setGravity(Vec2 gravity) { config_.gravity = gravity; }
    void setSpeed(float speed) { config_.speed = speed; }
    void setStartColor(Color4F color) { config_.startColor = color; }
    void setEndColor(Color4F color) { config_.endColor = color; }
    void setStartSize(float size) { config_.startSize = size; }
    void setEndSize(float size) { config_.endSize = size; }
    const Config& getConfig() const { return config_; }

    // The blend factors used for drawing (premultiplied form; see the top of this file).
    void setBlendFunc(BlendFunc blend) { blend_ = blend; }
    BlendFunc getBlendFunc() const { return blend_; }
    void setTexture(RefPtr<Texture2D> texture) { texture_ = std::move(texture); }
    Texture2D* getTexture() const { return texture_.get(); }

    void update(float dt) override;
    // The simulation runs while the node is in the running scene; a system that is never added holds
    // no timer and is freed with its last owner.
    void onEnter() override;
    void onExit() override;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

    ParticleSystem();
    ~ParticleSystem() override;

private:
    struct Particle {
        Vec2 pos;       // from the emission point, in node units
        Vec2 startPos;  // the emission point: world (FREE), parent (RELATIVE) or unused (GROUPED)
        Color4F color, deltaColor;
        float size = 0.0f, deltaSize = 0.0f;
        float rotation = 0.0f, deltaRotation = 0.0f;
        float timeToLive = 0.0f;
        // Gravity mode.
        Vec2 dir;
        float radialAccel = 0.0f, tangentialAccel = 0.0f;
        // Radius mode.
        float angle = 0.0f, degreesPerSecond = 0.0f, radius = 0.0f, deltaRadius = 0.0f;
    };

    void emitParticle();
    float random11();  // uniform in [-1, 1]

    Config config_;
    RefPtr<Texture2D> texture_;
    BlendFunc blend_ = kBlendPremultiplied;
    float emissionRate_ = 0.0f;
    PositionType positionType_ = PositionType::FREE;
    std::vector<Particle> particles_;
    std::vector<Quad> quads_;  // reused every frame
    float elapsed_ = 0.0f;
    float emitCounter_ = 0.0f;
    bool active_ = true;
    bool autoRemoveOnFinish_ = false;
    std::minstd_rand random_;
};

// The particle system the game creates from a particle file.
class ParticleSystemQuad final : public ParticleSystem {
public:
    // Null (with a log line) when the file is missing or broken.
    static RefPtr<ParticleSystemQuad> create(const std::string& file);
    static RefPtr<ParticleSystemQuad> createWithConfig(const Config& config, RefPtr<Texture2D> texture);
    std::string getDescription() const override { return "ParticleSystemQuad"; }
};

}  // namespace stage
