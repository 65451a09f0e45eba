// render_bench: one sprite field drawn four ways, offscreen at 1024 x 576, in one run.
//
//   stage        our renderer through the scene graph (N Sprite nodes, Director::drawScene framed as
//                the hosts frame it)
//   sdl-copyex   SDL2's own GLES2 renderer, SDL_RenderCopyExF per sprite
//   sdl-geometry SDL2's renderer, the whole field as one SDL_RenderGeometry call
//   bare-batch   a hand-written GLES2 batch: CPU-transformed quads, one draw call; the limit here
// SDL2 draws with linear filtering (SDL_RENDER_SCALE_QUALITY=linear), as we do. Each size also gives
// every renderer's submit time above the bare batch's: the CPU cost of its own, apart from the
// driver's, which is the same for all.
//
// The field: N sprites of one 64 x 64 alpha-blended picture (a soft disc), each moving and rotating;
// every method draws the same positions and angles. Per frame two times are taken: CPU submit (from
// the start of the frame until the frame was handed to the rasteriser: the last call into GL or SDL
// and a glFlush returned) and frame time (until a one-pixel read-back returned, which waits for the
// rasteriser). Medians over the measured frames.
// Then, for each method, the largest N whose median frame time still fits 1/60 s.
//
// Usage: render_bench [--frames F] [--sizes 100,1000,5000] [--no-search] [--only METHOD]
//        render_bench --game-scenes [--shots DIR]
//   The second form (built when the game library exists) runs the real game headless on the
//   generated resources, asks the loading scene for every scene type in turn, and prints the most
//   draw calls any frame of each scene took (goal: fewer than 20), optionally with a screenshot.
// Mesa's llvmpipe uses LP_NUM_THREADS rasteriser threads (default: one per core); run it again with
// LP_NUM_THREADS=2 for a small machine's figures. No display is needed (EGL surfaceless; SDL's
// offscreen video driver).
#define SDL_MAIN_HANDLED
#include <GLES2/gl2.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/assets/Image.h"
#include "engine/assets/Texture2D.h"
#include "engine/host/Frame.h"
#include "engine/render/internal/OffscreenTarget.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

#ifdef ZG_HAVE_GAME
#include <filesystem>

#include "Classes/Game.h"
#include "Classes/SceneType.h"
#include "engine/host/Application.h"
#include "platform/headless/HeadlessHost.h"
#include "platform/headless/NodeTree.h"
#endif

using namespace stage;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWidth = 1024, kHeight = 576, kSprite = 64;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// ---------------------------------------------------------------------------------------------------
// The sprite field, shared by every method
// ---------------------------------------------------------------------------------------------------
struct SpriteState {
    float x, y, vx, vy, angle, spin;  // points, points per second, degrees, degrees per second
};

std::vector<SpriteState> makeField(int n) {
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> ux(0, kWidth), uy(0, kHeight), uv(-120, 120), ua(0, 360), us(-90, 90);
    std::vector<SpriteState> field(static_cast<size_t>(n));
    for (SpriteState& s : field) s = {ux(random), uy(random), uv(random), uv(random), ua(random), us(random)};
    return field;
}

void stepField(std::vector<SpriteState>& field, float dt) {
    for (SpriteState& s : field) {
        s.x += s.vx * dt;
        s.y += s.vy * dt;
        if (s.x < 0 || s.x > kWidth) s.vx = -s.vx;
        if (s.y < 0 || s.y > kHeight) s.vy = -s.vy;
        s.angle = std::fmod(s.angle + s.spin * dt, 360.0f);
    }
}

// A soft disc: opaque in the middle, fading out to the edge (straight alpha).
std::vector<uint8_t> discPixels() {
    std::vector<uint8_t> px(size_t(kSprite) * kSprite * 4);
    for (int y = 0; y < kSprite; ++y)
        for (int x = 0; x < kSprite; ++x) {
            float dx = (x + 0.5f) / kSprite * 2 - 1, dy = (y + 0.5f) / kSprite * 2 - 1;
            float a = std::clamp(1.2f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            uint8_t* p = &px[size_t(y * kSprite + x) * 4];
            p[0] = uint8_t(80 + x * 2);
            p[1] = uint8_t(200 - y * 2);
            p[2] = 220;
            p[3] = uint8_t(a * 255);
        }
    return px;
}

// Frame and submit times of measured frames, in ms.
struct Samples {
    std::vector<double> frame, submit;
    unsigned drawCalls = 0;
    void add(const Samples& o) {
        frame.insert(frame.end(), o.frame.begin(), o.frame.end());
        submit.insert(submit.end(), o.submit.begin(), o.submit.end());
        drawCalls = o.drawCalls;
    }
};

struct Result {
    double frameMs = 0, submitMs = 0;
    unsigned drawCalls = 0;
};

Result summarize(const Samples& s) { return {median(s.frame), median(s.submit), s.drawCalls}; }

// Runs two warm-up frames and `frames` measured ones; `frame` draws one frame and returns its submit
// time.
Samples measure(int frames, std::vector<SpriteState>& field, const std::function<double()>& frame,
                const std::function<void()>& readBack, const std::function<unsigned()>& drawCalls) {
    Samples out;
    for (int i = 0; i < frames + 2; ++i) {
        stepField(field, 1.0f / 60.0f);
        auto t0 = Clock::now();
        double submit = frame();
        readBack();
        double total = ms(Clock::now() - t0);
        if (i >= 2) {
            out.frame.push_back(total);
            out.submit.push_back(submit);
        }
    }
    out.drawCalls = drawCalls ? drawCalls() : 0;
    return out;
}

// ---------------------------------------------------------------------------------------------------
// Methods. Each prepares its own context and draws N sprites of the field.
// ---------------------------------------------------------------------------------------------------
class Method {
public:
    virtual ~Method() = default;
    virtual const char* name() const = 0;
    virtual bool ok() const = 0;
    // Draws `frames` frames of the field (whose size may change between calls).
    virtual Samples run(std::vector<SpriteState>& field, int frames) = 0;
};

class StageMethod final : public Method {
public:
    StageMethod() {
        Director::resetInstance();
        target_ = OffscreenTarget::create(Size{kWidth, kHeight});
        if (!target_) return;
        texture_ = Texture2D::createWithImage(Image::fromStraightRgba(kSprite, kSprite, discPixels()), "disc");
    }
    ~StageMethod() override {
        sprites_.clear();
        scene_ = nullptr;
        Director::resetInstance();
        texture_ = nullptr;
        target_.reset();
    }
    const char* name() const override { return "stage"; }
    bool ok() const override { return target_ != nullptr; }
    Samples run(std::vector<SpriteState>& field, int frames) override {
        if (sprites_.size() != field.size()) {
            scene_ = Scene::create();
            sprites_.clear();
            for (size_t i = 0; i < field.size(); ++i) {
                RefPtr<Sprite> s = Sprite::createWithTexture(texture_);
                scene_->addChild(s);
                sprites_.push_back(s.get());
            }
            Director::getInstance()->replaceScene(scene_);
            Director::getInstance()->mainLoop(0.0f);  // the scene change takes effect
        }
        return measure(
            frames, field,
            [&] {
                auto t0 = Clock::now();
                for (size_t i = 0; i < field.size(); ++i) {
                    sprites_[i]->setPosition(field[i].x, field[i].y);
                    sprites_[i]->setRotation(field[i].angle);
                }
                target_->makeCurrent();
                drawFrame(target_->getRenderer(), target_->getPixelSize());
                return ms(Clock::now() - t0);
            },
            [&] { (void)target_->readPixel(0, 0); }, [&] { return target_->getRenderer().getFrameStats().drawCalls; });
    }

private:
    std::unique_ptr<OffscreenTarget> target_;
    RefPtr<Texture2D> texture_;
    RefPtr<Scene> scene_;
    std::vector<Sprite*> sprites_;
};

class SdlMethod final : public Method {
public:
    explicit SdlMethod(bool geometry) : geometry_(geometry) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        // Linear filtering, as we draw (SDL2's default is nearest, which costs it less per texture).
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "SDL video: %s\n", SDL_GetError());
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        // The same surface as ours (SDL's defaults would take the smallest colour format there is).
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        window_ = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        if (!renderer_) {
            std::fprintf(stderr, "SDL renderer: %s\n", SDL_GetError());
            return;
        }
        SDL_RendererInfo info;
        SDL_GetRendererInfo(renderer_, &info);
        if (std::strcmp(info.name, "opengles2") != 0) {
            std::fprintf(stderr, "SDL renderer is %s, not opengles2\n", info.name);
            SDL_DestroyRenderer(renderer_);
            renderer_ = nullptr;
            return;
        }
        int r = 0, g = 0, b = 0, a = 0;
        SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &r);
        SDL_GL_GetAttribute(SDL_GL_GREEN_SIZE, &g);
        SDL_GL_GetAttribute(SDL_GL_BLUE_SIZE, &b);
        SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &a);
        if (!geometry_) std::printf("SDL surface: R%dG%dB%dA%d\n", r, g, b, a);
        std::vector<uint8_t> px = discPixels();
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, kSprite, kSprite);
        SDL_UpdateTexture(texture_, nullptr, px.data(), kSprite * 4);
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
        context_ = SDL_GL_GetCurrentContext();
    }
    ~SdlMethod() override {
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    const char* name() const override { return geometry_ ? "sdl-geometry" : "sdl-copyex"; }
    bool ok() const override { return renderer_ != nullptr; }
    Samples run(std::vector<SpriteState>& field, int frames) override {
        // The other methods' EGL contexts were current meanwhile, which SDL cannot know: make its own
        // current again for real (SDL skips a make-current it believes is a no-op).
        SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_MakeCurrent(window_, context_);
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
        return measure(
            frames, field,
            [&] {
                auto t0 = Clock::now();
                SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
                SDL_RenderClear(renderer_);
                if (!geometry_) {
                    for (const SpriteState& s : field) {
                        // SDL's y runs down; the angle is clockwise in both.
                        SDL_FRect dst{s.x - kSprite / 2.0f, kHeight - s.y - kSprite / 2.0f, float(kSprite), float(kSprite)};
                        SDL_RenderCopyExF(renderer_, texture_, nullptr, &dst, s.angle, nullptr, SDL_FLIP_NONE);
                    }
                } else {
                    vertices.resize(field.size() * 4);
                    indices.resize(field.size() * 6);
                    for (size_t i = 0; i < field.size(); ++i) {
                        const SpriteState& s = field[i];
                        float r = degreesToRadians(s.angle), c = std::cos(r) * kSprite / 2, sn = std::sin(r) * kSprite / 2;
                        float cx = s.x, cy = kHeight - s.y;
                        const float corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
                        for (int k = 0; k < 4; ++k) {
                            float ox = corners[k][0], oy = corners[k][1];
                            SDL_Vertex& v = vertices[i * 4 + size_t(k)];
                            v.position = {cx + ox * c - oy * sn, cy + ox * sn + oy * c};
                            v.color = {255, 255, 255, 255};
                            v.tex_coord = {ox > 0 ? 1.0f : 0.0f, oy > 0 ? 1.0f : 0.0f};
                        }
                        int b = int(i * 4);
                        int* idx = &indices[i * 6];
                        idx[0] = b; idx[1] = b + 1; idx[2] = b + 2; idx[3] = b + 1; idx[4] = b + 3; idx[5] = b + 2;
                    }
                    SDL_RenderGeometry(renderer_, texture_, vertices.data(), int(vertices.size()), indices.data(), int(indices.size()));
                }
                SDL_RenderFlush(renderer_);
                glFlush();  // hands the frame to the rasteriser, as every method here does
                return ms(Clock::now() - t0);
            },
            [&] {
                Uint32 pixel;
                SDL_Rect one{0, 0, 1, 1};
                SDL_RenderReadPixels(renderer_, &one, SDL_PIXELFORMAT_ABGR8888, &pixel, 4);
            },
            nullptr);
    }

private:
    bool geometry_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

// The least a GLES2 program can do for this field: quads transformed on the CPU into one buffer, one
// draw call, a trivial shader.
class BareBatchMethod final : public Method {
public:
    BareBatchMethod() {
        target_ = OffscreenTarget::create(Size{kWidth, kHeight});
        if (!target_) return;
        target_->makeCurrent();
        const char* vs = "attribute vec2 p; attribute vec2 t; varying mediump vec2 vt;"
                         "void main(){ vt = t; gl_Position = vec4(p / vec2(512.0, 288.0) - 1.0, 0.0, 1.0); }";
        const char* fs = "varying mediump vec2 vt; uniform sampler2D s; void main(){ gl_FragColor = texture2D(s, vt); }";
        auto compile = [](GLenum type, const char* src) {
            GLuint sh = glCreateShader(type);
            glShaderSource(sh, 1, &src, nullptr);
            glCompileShader(sh);
            return sh;
        };
        program_ = glCreateProgram();
        glAttachShader(program_, compile(GL_VERTEX_SHADER, vs));
        glAttachShader(program_, compile(GL_FRAGMENT_SHADER, fs));
        glBindAttribLocation(program_, 0, "p");
        glBindAttribLocation(program_, 1, "t");
        glLinkProgram(program_);
        std::vector<uint8_t> px = discPixels();
        Image::premultiplyAlpha(px.data(), px.size() / 4);
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSprite, kSprite, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        glGenBuffers(1, &vbo_);
        glGenBuffers(1, &ibo_);
        std::vector<GLushort> idx(16384 * 6);
        for (size_t k = 0; k < 16384; ++k) {
            GLushort b = GLushort(k * 4);
            GLushort q[6] = {b, GLushort(b + 1), GLushort(b + 2), GLushort(b + 1), GLushort(b + 3), GLushort(b + 2)};
            std::copy(q, q + 6, &idx[k * 6]);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 2), idx.data(), GL_STATIC_DRAW);
    }
    ~BareBatchMethod() override {
        if (!target_) return;
        target_->makeCurrent();
        glDeleteProgram(program_);
        glDeleteTextures(1, &texture_);
        glDeleteBuffers(1, &vbo_);
        glDeleteBuffers(1, &ibo_);
    }
    const char* name() const override { return "bare-batch"; }
    bool ok() const override { return target_ != nullptr; }
    Samples run(std::vector<SpriteState>& field, int frames) override {
        std::vector<float> vertices;
        return measure(
            frames, field,
            [&] {
                auto t0 = Clock::now();
                target_->makeCurrent();
                vertices.resize(field.size() * 16);
                for (size_t i = 0; i < field.size(); ++i) {
                    const SpriteState& s = field[i];
                    float r = -degreesToRadians(s.angle), c = std::cos(r) * kSprite / 2, sn = std::sin(r) * kSprite / 2;
                    const float corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
                    float* v = &vertices[i * 16];
                    for (int k = 0; k < 4; ++k) {
                        float ox = corners[k][0], oy = corners[k][1];
                        v[k * 4 + 0] = s.x + ox * c - oy * sn;
                        v[k * 4 + 1] = s.y + ox * sn + oy * c;
                        v[k * 4 + 2] = ox > 0 ? 1.0f : 0.0f;
                        v[k * 4 + 3] = oy > 0 ? 0.0f : 1.0f;
                    }
                }
                glViewport(0, 0, kWidth, kHeight);
                glClearColor(0, 0, 0, 1);
                glClear(GL_COLOR_BUFFER_BIT);
                glEnable(GL_BLEND);
                glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                glUseProgram(program_);
                glBindTexture(GL_TEXTURE_2D, texture_);
                glBindBuffer(GL_ARRAY_BUFFER, vbo_);
                glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STREAM_DRAW);
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
                glEnableVertexAttribArray(0);
                glEnableVertexAttribArray(1);
                glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
                glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(8));
                glDrawElements(GL_TRIANGLES, GLsizei(field.size() * 6), GL_UNSIGNED_SHORT, nullptr);
                glFlush();
                return ms(Clock::now() - t0);
            },
            [&] {
                uint8_t p[4];
                glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
            },
            [] { return 1u; });
    }

private:
    std::unique_ptr<OffscreenTarget> target_;
    GLuint program_ = 0, texture_ = 0, vbo_ = 0, ibo_ = 0;
};

// The largest N whose median frame time fits the budget (within about 3 %).
int spritesWithin(Method& m, double budgetMs, int frames) {
    auto fits = [&](int n) {
        std::vector<SpriteState> field = makeField(n);
        return summarize(m.run(field, frames)).frameMs <= budgetMs;
    };
    int lo = 0, hi = 500;
    while (fits(hi) && hi < 16384) {
        lo = hi;
        hi = std::min(hi * 2, 16384);
        if (lo == hi) return hi;
    }
    while (hi - lo > std::max(20, lo / 33)) {
        int mid = (lo + hi) / 2;
        if (fits(mid)) lo = mid;
        else hi = mid;
    }
    return lo;
}

#ifdef ZG_HAVE_GAME
// ---------------------------------------------------------------------------------------------------
// Draw calls of the game's scenes
// ---------------------------------------------------------------------------------------------------
std::string runningSceneName() {
    Node* root = sceneRootForTools();
    if (!root) return "none";
    if (root->getDescription() != "Scene") return root->getDescription();
    for (const auto& child : root->getChildren())
        if (dynamic_cast<Layer*>(child.get())) return child->getDescription();
    return "none";
}

int gameScenes(const std::string& shotDir) {
    auto target = OffscreenTarget::create(Size{kWidth, kHeight});
    if (!target) return 1;
    std::string writable = (std::filesystem::temp_directory_path() / "zg_render_bench_writable").string();
    std::filesystem::create_directories(writable);
    HeadlessHostOptions options;
    options.resourceRoot = ZG_RESOURCES_DIR;
    options.writablePath = writable;
    HeadlessHost host(options);
    host.setRenderer(&target->getRenderer());
    Application* app = createApplication();
    app->initGLContextAttrs();
    if (!app->applicationDidFinishLaunching()) return 1;
    host.advance(4.0);

    std::printf("%-5s %-18s %-14s %10s %10s\n", "type", "scene type", "scene", "max draws", "max quads");
    unsigned worst = 0;
    for (int type = SCENE_KAICHANG; type <= SCENE_APPLE3; ++type) {
        Game::getInstance()->loadingScene(SceneType(type));
        // Through the loading scene (its waits and loads), then two seconds of the scene itself.
        std::string name = "Loading";
        for (int i = 0; i < 60 * 15 && (name == "Loading" || name == "none"); ++i) {
            host.step(1);
            name = runningSceneName();
        }
        if (name == "Loading" || name == "none") {
            std::printf("%-5d %-18s %-14s %10s %10s\n", type, getSceneTypeInfo(type).name, "(not reached)", "-", "-");
            continue;
        }
        unsigned draws = 0, quads = 0;
        for (int i = 0; i < 120; ++i) {
            host.step(1);  // framed by the host: the frame's stats are final
            draws = std::max(draws, target->getRenderer().getFrameStats().drawCalls);
            quads = std::max(quads, target->getRenderer().getFrameStats().quads);
        }
        worst = std::max(worst, draws);
        std::printf("%-5d %-18s %-14s %10u %10u\n", type, getSceneTypeInfo(type).name, name.c_str(), draws, quads);
        if (!shotDir.empty()) target->writePNG(shotDir + "/scene" + std::to_string(type) + ".png");
    }
    std::printf("most draw calls in one frame of any scene: %u (goal: fewer than 20)\n", worst);
    return 0;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    int frames = 60;
    bool search = true;
    std::string only;
    bool scenes = false;
    std::string shotDir;
    std::vector<int> sizes = {100, 1000, 5000};
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--frames" && i + 1 < argc) frames = std::max(5, std::atoi(argv[++i]));
        else if (a == "--no-search") search = false;
        else if (a == "--only" && i + 1 < argc) only = argv[++i];
        else if (a == "--game-scenes") scenes = true;
        else if (a == "--shots" && i + 1 < argc) shotDir = argv[++i];
        else if (a == "--sizes" && i + 1 < argc) {
            sizes.clear();
            for (const char* p = argv[++i]; *p;) {
                sizes.push_back(std::max(1, std::atoi(p)));
                while (*p && *p != ',') ++p;
                if (*p == ',') ++p;
            }
        } else {
            std::fprintf(stderr, "usage: render_bench [--frames F] [--sizes 100,1000,5000] [--no-search] [--only METHOD]\n");
            return 2;
        }
    }
    // Both EGL users (ours and SDL's offscreen driver) need no display server.
    setenv("EGL_PLATFORM", "surfaceless", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SDL_SetMainReady();
    if (scenes) {
#ifdef ZG_HAVE_GAME
        return gameScenes(shotDir);
#else
        std::fprintf(stderr, "render_bench: built without the game; --game-scenes is not available\n");
        return 2;
#endif
    }
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf("render_bench: %dx%d, %dx%d alpha-blended sprites, moving and rotating; %d frames per figure; LP_NUM_THREADS=%s\n",
                kWidth, kHeight, kSprite, kSprite, frames, threads ? threads : "(default)");

    // All four methods live side by side, each with its own context; every figure is taken in rounds
    // that visit the methods in turn, so a busy moment of the machine hits them all alike.
    const char* names[] = {"stage", "sdl-copyex", "sdl-geometry", "bare-batch"};
    std::vector<std::unique_ptr<Method>> methods(4);
    auto wanted = [&](int m) { return only.empty() || only == names[m]; };
    if (wanted(0)) methods[0] = std::make_unique<StageMethod>();
    if (wanted(1)) methods[1] = std::make_unique<SdlMethod>(false);
    if (wanted(2)) methods[2] = std::make_unique<SdlMethod>(true);
    if (wanted(3)) methods[3] = std::make_unique<BareBatchMethod>();
    auto usable = [&](int m) { return methods[size_t(m)] && methods[size_t(m)]->ok(); };
    for (int m = 0; m < 4; ++m)
        if (methods[size_t(m)] && !methods[size_t(m)]->ok()) std::printf("%-13s could not start\n", names[m]);
    const int rounds = 6;
    std::vector<std::vector<Result>> results(4, std::vector<Result>(sizes.size()));
    for (size_t s = 0; s < sizes.size(); ++s) {
        std::vector<Samples> samples(4);
        std::vector<std::vector<SpriteState>> fields(4, makeField(sizes[s]));
        for (int round = 0; round < rounds; ++round)
            for (int m = 0; m < 4; ++m)
                if (usable(m))
                    samples[size_t(m)].add(methods[size_t(m)]->run(fields[size_t(m)], std::max(2, frames / rounds)));
        for (int m = 0; m < 4; ++m) results[size_t(m)][s] = summarize(samples[size_t(m)]);
    }
    std::vector<int> within(4, 0);
    if (search)
        for (int m = 0; m < 4; ++m)
            if (usable(m)) within[size_t(m)] = spritesWithin(*methods[size_t(m)], 1000.0 / 60.0, std::max(20, frames / 2));

    std::printf("\n%-8s %-13s %12s %12s %8s\n", "N", "method", "frame ms", "submit ms", "draws");
    for (size_t s = 0; s < sizes.size(); ++s) {
        for (int m = 0; m < 4; ++m) {
            const Result& r = results[size_t(m)][s];
            if (r.drawCalls) std::printf("%-8d %-13s %12.3f %12.3f %8u\n", sizes[s], names[m], r.frameMs, r.submitMs, r.drawCalls);
            else std::printf("%-8d %-13s %12.3f %12.3f %8s\n", sizes[s], names[m], r.frameMs, r.submitMs, "-");
        }
        const Result& ours = results[0][s];
        const Result& copyex = results[1][s];
        const Result& geometry = results[2][s];
        const Result& bare = results[3][s];
        auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
        std::printf("         ratios: frame stage/bare %.2f (goal <= 1.15); submit stage/sdl-copyex %.2f, "
                    "stage/sdl-geometry %.2f (goal <= 0.5)\n",
                    ratio(ours.frameMs, bare.frameMs), ratio(ours.submitMs, copyex.submitMs),
                    ratio(ours.submitMs, geometry.submitMs));
        // The driver's share of a submit is the same whoever calls it: what each renderer adds of its
        // own is its submit time above the bare single-draw batch's.
        double oursAbove = ours.submitMs - bare.submitMs, copyexAbove = copyex.submitMs - bare.submitMs;
        double geometryAbove = geometry.submitMs - bare.submitMs;
        std::printf("         CPU above the bare batch: stage %+.3f ms, sdl-copyex %+.3f ms, sdl-geometry %+.3f ms; "
                    "stage/sdl-copyex %.2f, stage/sdl-geometry %.2f (goal <= 0.5)\n\n",
                    oursAbove, copyexAbove, geometryAbove, ratio(oursAbove, copyexAbove), ratio(oursAbove, geometryAbove));
    }
    if (search) {
        std::printf("sprites per frame within 1/60 s:");
        for (int m = 0; m < 4; ++m) std::printf("  %s %d", names[m], within[size_t(m)]);
        std::printf("\n");
    }
    return 0;
}
