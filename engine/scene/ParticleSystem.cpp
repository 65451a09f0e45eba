// ParticleSystem: particle file reading, emission, simulation and quads; see the header.
#include "engine/scene/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/FileUtils.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/base/Strings.h"

namespace stage {

namespace {

// Seeds differ per system but not per run: particles look lively and screenshots repeat.
unsigned nextSeed = 1;

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// The particle file's blend factors, adjusted to premultiplied textures and colours.
BlendFunc premultipliedForm(BlendFunc fileBlend) {
    BlendFunc b = fileBlend;
    // Colours reach the renderer already multiplied by alpha, which draw() does, so a source
    // factor of SRC_ALPHA would apply alpha twice and dim the particles; ONE takes its place. The
    // destination factor stays as given.
    if (b.src == BlendFunc::SRC_ALPHA) b.src = BlendFunc::ONE;
    return b;
}

bool isKnownBlendFactor(uint32_t f) {
    return f == BlendFunc::ZERO || f == BlendFunc::ONE || (f >= BlendFunc::SRC_COLOR && f <= BlendFunc::ONE_MINUS_DST_COLOR);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Particle files
// ---------------------------------------------------------------------------------------------------
ParticleSystem::Config ParticleSystem::configFromPlist(const PlistValue& dict) {
    Config c;
    auto number = [&](const char* key, float fallback) {
        const PlistValue* v = dict.find(key);
        return v ? v->asFloat() : fallback;
    };
    auto integer = [&](const char* key, int fallback) {
        const PlistValue* v = dict.find(key);
        return v ? v->asInt() : fallback;
    };
    auto color = [&](const char* prefix, Color4F fallback) {
        std::string p(prefix);
        return Color4F{number((p + "Red").c_str(), fallback.r), number((p + "Green").c_str(), fallback.g),
                       number((p + "Blue").c_str(), fallback.b), number((p + "Alpha").c_str(), fallback.a)};
    };
    // A negative count would turn into a huge size_t in reserve() and in the room test of
    // update(), so the range is closed here and again in initWithConfig(), which also receives
    // configs not read from a file.
    c.maxParticles = std::clamp(integer("maxParticles", c.maxParticles), 0, kMaxParticles);
    c.duration = number("duration", c.duration);
    c.emissionRate = std::max(0.0f, number("emissionRate", c.emissionRate));
    c.mode = integer("emitterType", 0) == 1 ? Mode::RADIUS : Mode::GRAVITY;
    c.life = std::max(0.0f, number("particleLifespan", c.life));
    c.lifeVar = number("particleLifespanVariance", c.lifeVar);
    c.angle = number("angle", c.angle);
    c.angleVar = number("angleVariance", c.angleVar);
    c.sourcePosition = {number("sourcePositionx", 0.0f), number("sourcePositiony", 0.0f)};
    c.sourcePositionVar = {number("sourcePositionVariancex", 0.0f), number("sourcePositionVariancey", 0.0f)};
    c.speed = number("speed", c.speed);
    c.speedVar = number("speedVariance", c.speedVar);
    c.gravity = {number("gravityx", 0.0f), number("gravityy", 0.0f)};
    c.radialAccel = number("radialAcceleration", c.radialAccel);
    c.radialAccelVar = number("radialAccelVariance", c.radialAccelVar);
    c.tangentialAccel = number("tangentialAcceleration", c.tangentialAccel);
    c.tangentialAccelVar = number("tangentialAccelVariance", c.tangentialAccelVar);
    c.rotationIsDir = integer("rotationIsDir", 0) != 0;
    // maxRadius is the starting distance and minRadius the final one, so with the larger value
    // first the particles move inward.
    c.startRadius = number("maxRadius", c.startRadius);
    c.startRadiusVar = number("maxRadiusVariance", c.startRadiusVar);
    c.endRadius = number("minRadius", c.endRadius);
    c.endRadiusVar = number("minRadiusVariance", c.endRadiusVar);
    c.rotatePerSecond = number("rotatePerSecond", c.rotatePerSecond);
    c.rotatePerSecondVar = number("rotatePerSecondVariance", c.rotatePerSecondVar);
    c.startSize = number("startParticleSize", c.startSize);
    c.startSizeVar = number("startParticleSizeVariance", c.startSizeVar);
    c.endSize = number("finishParticleSize", c.endSize);
    c.endSizeVar = number("finishParticleSizeVariance", c.endSizeVar);
    c.startSpin = number("rotationStart", c.startSpin);
    c.startSpinVar = number("rotationStartVariance", c.startSpinVar);
    c.endSpin = number("rotationEnd", c.endSpin);
    c.endSpinVar = number("rotationEndVariance", c.endSpinVar);
    c.startColor = color("startColor", c.startColor);
    c.startColorVar = color("startColorVariance", c.startColorVar);
    c.endColor = color("finishColor", c.endColor);
    c.endColorVar = color("finishColorVariance", c.endColorVar);
    int src = integer("blendFuncSource", int(c.blend.src)), dst = integer("blendFuncDestination", int(c.blend.dst));
    // The two factors are taken as a pair: if either is unknown or negative, the default blend
    // stays whole.
    if (isKnownBlendFactor(uint32_t(src)) && isKnownBlendFactor(uint32_t(dst)) && src >= 0 && dst >= 0)
        c.blend = BlendFunc{uint32_t(src), uint32_t(dst)};
    if (const PlistValue* t = dict.find("textureFileName")) c.textureFileName = t->asString();
    return c;
}

// `config` is written only on success. A root that is none gets no message here, only a root of
// some other type does; initWithFile() logs the failure either way.
bool ParticleSystem::loadConfig(const std::string& file, Config& config) {
    PlistValue root = Plist::loadFile(file);
    if (!root.isDict()) {
        if (!root.isNone()) log("ParticleSystem: %s is not a particle file (no dictionary)", file.c_str());
        return false;
    }
    config = configFromPlist(root);
    return true;
}

bool ParticleSystem::initWithFile(const std::string& file) {
    Config config;
    if (!loadConfig(file, config)) {
        log("ParticleSystem: cannot create particles from %s", file.c_str());
        return false;
    }
    RefPtr<Texture2D> texture;
    if (!config.textureFileName.empty()) {
        // Beside the particle file first: that is where the tools put a system's picture.
        std::string fullPath = FileUtils::getInstance().fullPathForFilename(file);
        std::string beside = directoryOf(fullPath) + config.textureFileName;
        if (!fullPath.empty() && !FileUtils::isAbsolutePath(config.textureFileName) &&
            FileUtils::getInstance().isFileExist(beside))
            texture = TextureCache::getInstance().addImage(beside);
        else
            texture = TextureCache::getInstance().addImage(config.textureFileName);
    }
    // A missing texture is not a failure: the system still initialises, emits and ages particles,
    // while draw() returns early.
    if (!texture) log("ParticleSystem: %s has no usable texture (\"%s\"); it draws nothing", file.c_str(), config.textureFileName.c_str());
    return initWithConfig(config, texture);
}

bool ParticleSystem::initWithConfig(const Config& config, RefPtr<Texture2D> texture) {
    config_ = config;
    config_.maxParticles = std::clamp(config_.maxParticles, 0, kMaxParticles);
    texture_ = std::move(texture);
    blend_ = premultipliedForm(config_.blend);
    // Without a rate, the full count is spread over one lifetime, so that the system fills about
    // when the first particles die: 100 particles living 2 seconds give 50 per second. With no
    // lifetime either, the rate is 0 and update() emits nothing.
    emissionRate_ = config_.emissionRate > 0.0f ? config_.emissionRate
                    : config_.life > 0.0f       ? float(config_.maxParticles) / config_.life
                                                : 0.0f;
    particles_.reserve(size_t(config_.maxParticles));
    active_ = true;
    elapsed_ = 0.0f;
    emitCounter_ = 0.0f;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // Follows Node::onEnter() because scheduleUpdate() passes !running_ as the paused flag; called
    // earlier, it would register the timer as paused.
    scheduleUpdate();
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

ParticleSystem::ParticleSystem() : random_(nextSeed++) {}
ParticleSystem::~ParticleSystem() = default;

RefPtr<ParticleSystemQuad> ParticleSystemQuad::create(const std::string& file) {
    RefPtr<ParticleSystemQuad> system = makeRef<ParticleSystemQuad>();
    if (!system->initWithFile(file)) return nullptr;
    return system;
}

RefPtr<ParticleSystemQuad> ParticleSystemQuad::createWithConfig(const Config& config, RefPtr<Texture2D> texture) {
    RefPtr<ParticleSystemQuad> system = makeRef<ParticleSystemQuad>();
    if (!system->initWithConfig(config, std::move(texture))) return nullptr;
    return system;
}

// ---------------------------------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------------------------------
void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0.0f;
    emitCounter_ = 0.0f;
    particles_.clear();
}

void ParticleSystem::stopSystem() {
    // Ends emission only: particles already out live on in update() until their time runs out, and
    // automatic removal waits there for the last of them.
    active_ = false;
    elapsed_ = config_.duration;
    emitCounter_ = 0.0f;
}

void ParticleSystem::setTotalParticles(int count) {
    config_.maxParticles = std::clamp(count, 0, kMaxParticles);
    if (particles_.size() > size_t(config_.maxParticles)) particles_.resize(size_t(config_.maxParticles));
}

float ParticleSystem::random11() {
    // Yields about -1 to 1, so base + variance * random11() spans base minus variance to base plus
    // variance: life 2 with variance 0.5 gives 1.5 to 2.5.
    return std::uniform_real_distribution<float>(-1.0f, 1.0f)(random_);
}

// ---------------------------------------------------------------------------------------------------
// Simulation
// ---------------------------------------------------------------------------------------------------
void ParticleSystem::emitParticle() {
    // The seed is fixed per system, so the number and order of random11() calls in this method
    // decide every particle: adding or moving one changes the repeatable pictures.
    const Config& c = config_;
    Particle p;
    p.timeToLive = std::max(0.0f, c.life + c.lifeVar * random11());
    p.pos = {c.sourcePosition.x + c.sourcePositionVar.x * random11(),
             c.sourcePosition.y + c.sourcePositionVar.y * random11()};
    // Remembers where the node was at emission, in world space for FREE and in the parent's space
    // for RELATIVE; draw() uses it to undo the node's later movement. Any other type leaves
    // startPos alone, and the particle follows its node.
    if (positionType_ == PositionType::FREE) p.startPos = convertToWorldSpace(Vec2::ZERO);
    else if (positionType_ == PositionType::RELATIVE) p.startPos = getPosition();

    auto varied = [&](Color4F base, Color4F var) {
        return Color4F{clamp01(base.r + var.r * random11()), clamp01(base.g + var.g * random11()),
                       clamp01(base.b + var.b * random11()), clamp01(base.a + var.a * random11())};
    };
    Color4F start = varied(c.startColor, c.startColorVar);
    Color4F end = varied(c.endColor, c.endColorVar);
    p.color = start;
    // Guards the divisions below: a particle born with no life uses 1 as divisor and is removed in
    // the same update().
    float ttl = p.timeToLive > 0.0f ? p.timeToLive : 1.0f;
    p.deltaColor = {(end.r - start.r) / ttl, (end.g - start.g) / ttl, (end.b - start.b) / ttl, (end.a - start.a) / ttl};

    p.size = std::max(0.0f, c.startSize + c.startSizeVar * random11());
    if (c.endSize != START_SIZE_EQUAL_TO_END_SIZE) {
        float endSize = std::max(0.0f, c.endSize + c.endSizeVar * random11());
        p.deltaSize = (endSize - p.size) / ttl;
    }
    p.rotation = c.startSpin + c.startSpinVar * random11();
    float endSpin = c.endSpin + c.endSpinVar * random11();
    p.deltaRotation = (endSpin - p.rotation) / ttl;

    float angle = degreesToRadians(c.angle + c.angleVar * random11());
    if (c.mode == Mode::GRAVITY) {
        float speed = c.speed + c.speedVar * random11();
        p.dir = Vec2{std::cos(angle), std::sin(angle)} * speed;
        p.radialAccel = c.radialAccel + c.radialAccelVar * random11();
        p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVar * random11();
        // Particle rotation counts clockwise while the vector's angle counts counter-clockwise,
        // hence the sign: a particle moving straight up (90 degrees) gets -90. This replaces the
        // start spin.
        if (c.rotationIsDir) p.rotation = -radiansToDegrees(p.dir.angle());
    } else {
        float startRadius = c.startRadius + c.startRadiusVar * random11();
        float endRadius = c.endRadius + c.endRadiusVar * random11();
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) / ttl;
        p.angle = angle;
        // Holds radians per second despite its name, because update() adds it straight to p.angle,
        // which is in radians.
        p.degreesPerSecond = degreesToRadians(c.rotatePerSecond + c.rotatePerSecondVar * random11());
    }
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (dt < 0.0f) dt = 0.0f;
    if (active_ && emissionRate_ > 0.0f) {
        float interval = 1.0f / emissionRate_;
        // Time is banked only while there is room, so a full system does not build up a burst for
        // the moment particles die.
        if (particles_.size() < size_t(config_.maxParticles)) emitCounter_ += dt;
        // At 50 per second the interval is 0.02: a frame of 0.05 emits two particles and carries
        // 0.01 over, which keeps the average rate independent of the frame rate.
        while (particles_.size() < size_t(config_.maxParticles) && emitCounter_ > interval) {
            emitParticle();
            emitCounter_ -= interval;
        }
        elapsed_ += dt;
        if (config_.duration != DURATION_INFINITY && config_.duration < elapsed_) stopSystem();
    }

    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0.0f) {
            // Order does not matter for additive sparkles; swap-remove keeps this O(1).
            p = particles_.back();
            particles_.pop_back();
            // i is not advanced, because the particle moved into this slot has not been aged yet.
            // When the dying one is itself the last, it is copied onto itself and popped.
            continue;
        }
        if (config_.mode == Mode::GRAVITY) {
            // Directions are measured from the node's origin. A particle exactly there has none,
            // so both vectors are zero and only gravity acts. Position (3, 4) gives radial (0.6,
            // 0.8) and tangential (-0.8, 0.6), a quarter turn counter-clockwise.
            Vec2 radial = p.pos.lengthSquared() > 0.0f ? p.pos.normalized() : Vec2{};
            Vec2 tangential{-radial.y, radial.x};
            Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + config_.gravity;
            p.dir += accel * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // Rebuilt from angle and radius about the node's origin, replacing the emission
            // position; with the minus signs, angle 0 lies to the left.
            p.pos = {-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius};
        }
        p.color.r = clamp01(p.color.r + p.deltaColor.r * dt);
        p.color.g = clamp01(p.color.g + p.deltaColor.g * dt);
        p.color.b = clamp01(p.color.b + p.deltaColor.b * dt);
        p.color.a = clamp01(p.color.a + p.deltaColor.a * dt);
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    // Needs emission to have stopped as well as no particles left, since a running system can be
    // empty between emissions. Without a parent there is nothing to be removed from.
    if (!active_ && particles_.empty() && autoRemoveOnFinish_ && getParent()) {
        // Last: this call may release the node.
        unscheduleUpdate();
        removeFromParent();
    }
}

// ---------------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------------
void ParticleSystem::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (particles_.empty() || !texture_) return;
    AffineTransform worldToNode = nodeToWorld.inverted();
    // Where the node's origin is now, in the space each position type remembers emission points in.
    Vec2 currentOrigin = positionType_ == PositionType::FREE ? nodeToWorld.apply(Vec2::ZERO) : getPosition();
    float opacity = getDisplayedOpacity() / 255.0f;
    Color3B tint = getDisplayedColor();
    quads_.clear();
    quads_.reserve(particles_.size());
    for (const Particle& p : particles_) {
        Vec2 center = p.pos;
        // Shifts the particle back by how far the node has moved since emission: a RELATIVE one
        // emitted at (100, 50) from a node now at (120, 50) is drawn 20 to the left in node space,
        // so without scale or rotation it stays where it was in the parent.
        if (positionType_ == PositionType::FREE)
            center += worldToNode.apply(p.startPos) - worldToNode.apply(currentOrigin);
        else if (positionType_ == PositionType::RELATIVE)
            center += p.startPos - currentOrigin;

        float half = p.size * 0.5f;
        float rad = -degreesToRadians(p.rotation);  // clockwise degrees
        // At size 10 and rotation 90, cr is 0 and sr is -5, so the bottom-left corner moves to
        // (-5, 5), the top left: a clockwise quarter turn.
        float cr = std::cos(rad) * half, sr = std::sin(rad) * half;
        // Corners (-h,-h), (h,-h), (-h,h), (h,h) turned by the rotation.
        Vec2 bl{center.x - cr + sr, center.y - sr - cr};
        Vec2 br{center.x + cr + sr, center.y + sr - cr};
        Vec2 tl{center.x - cr - sr, center.y - sr + cr};
        Vec2 tr{center.x + cr - sr, center.y + sr + cr};

        float a = p.color.a * opacity;
        // Colour is multiplied by alpha here to match premultipliedForm(). Particle colour runs
        // 0..1 and the tint 0..255, so the product is already a byte value: red 1, tint 255 and
        // alpha 0.5 give 127.5, rounded to 128.
        Color4B color{uint8_t(std::lround(p.color.r * tint.r * a)), uint8_t(std::lround(p.color.g * tint.g * a)),
                      uint8_t(std::lround(p.color.b * tint.b * a)), uint8_t(std::lround(a * 255.0f))};
        Quad q;
        q.bl = {nodeToWorld.apply(bl), color, 0.0f, 1.0f};
        q.br = {nodeToWorld.apply(br), color, 1.0f, 1.0f};
        q.tl = {nodeToWorld.apply(tl), color, 0.0f, 0.0f};
        q.tr = {nodeToWorld.apply(tr), color, 1.0f, 0.0f};
        quads_.push_back(q);
    }
    renderer.drawQuads(texture_, quads_.data(), quads_.size(), blend_);
}

}  // namespace stage
