// The commands of zigarden-sim on the headless host.
#include "tools/sim/SimRunner.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "Classes/TuiGuang.h"

#include "engine/assets/FileUtils.h"
#include "engine/assets/Texture2D.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/base/Random.h"
#include "engine/base/Strings.h"
#include "engine/host/Application.h"
#include "engine/input/KeyCode.h"
#include "engine/net/HttpClient.h"
#include "engine/render/internal/OffscreenTarget.h"
#include "engine/render/internal/TextRasterizer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "platform/headless/HeadlessBridge.h"
#include "platform/headless/HeadlessHost.h"
#include "platform/headless/NodeTree.h"

namespace sim {

namespace {

// Both the host's frame size and the offscreen target take this value, so what the host draws and
// what shot writes have the same dimensions; change it here and not at either use.
constexpr stage::Size kSurface{1024.0f, 576.0f};
// start() writes this file and printSave() reads it. The name is appended to the writable path as
// it stands, with no separator added.
constexpr const char* kSaveDataName = "savedata";

// Each log line may hold several lines of text; each is printed on its own.
std::vector<std::string> splitLines(const std::string& text) {
    // Empty pieces are kept: "a\nb" gives "a" and "b", "a\n" gives "a" and "", and an empty text
    // gives one empty line. Callers that don't want blanks filter them, as printDump() does.
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        // May equal text.size() after a final newline; find then fails and substr yields the last,
        // empty piece.
        start = end + 1;
    }
    return lines;
}

}  // namespace

// Only stores its arguments; host_, target_ and app_ stay null until start(), which has to succeed
// before run() is called. The stream stays the caller's: it is written and flushed here but not
// closed.
SimRunner::SimRunner(SimOptions options, std::FILE* out) : options_(std::move(options)), out_(out) {}

SimRunner::~SimRunner() {
    if (!frameTimesFile_.empty()) {
        if (std::FILE* f = std::fopen(frameTimesFile_.c_str(), "w")) {
            std::fputs(frameTimes_.report().c_str(), f);
            std::fclose(f);
        }
    }
    // The scenes go first (the host resets the engine), while the GL context their textures were
    // uploaded to still exists; then the context.
    if (host_) host_->setRenderer(nullptr);
    if (options_.render) {
        stage::shutdownSystemTextRasterizer();
        stage::Texture2D::setReleasePixelsAfterUpload(false);
    }
    host_.reset();
    target_.reset();
    delete app_;
}

bool SimRunner::start(std::string& error) {
    host_ = std::make_unique<stage::HeadlessHost>(stage::HeadlessHostOptions{
        .resourceRoot = options_.resourceRoot, .writablePath = options_.writablePath, .framePixels = kSurface,
        .keepTakenLogLines = false});
    frameTimesFile_ = FrameTimes::requestedFile();
    if (options_.render) {
        target_ = stage::OffscreenTarget::create(kSurface);
        drainLog();
        if (!target_) {
            error = "--render needs an offscreen GLES2 context (EGL), and none could be made";
            return false;
        }
        host_->setRenderer(&target_->getRenderer());
        // As the drawn game: a picture's CPU copy goes once it is on the GPU (shots read the frame).
        stage::Texture2D::setReleasePixelsAfterUpload(true);
        // Labels draw nothing without it; the game's labels are part of what a shot shows.
        stage::installSystemTextRasterizer();
    }

    // The game draws from one source; a fixed seed makes every run of a script draw the same.
    stage::Random::getInstance().seed(options_.seed);
    print(stage::formatString("seed: %u", stage::Random::getInstance().getSeed()));
    if (options_.progress) {
        const std::string path = stage::FileUtils::getInstance().getWritablePath() + kSaveDataName;
        if (!stage::FileUtils::writeDataAtomically(path, options_.progress->data(), options_.progress->size())) {
            error = "cannot write the savedata " + path;
            return false;
        }
    }

    // The promotion service's host and what the host bridge answers, before the game asks.
    if (options_.promotionHost) TuiGuang::setPromotionHost(*options_.promotionHost);
    for (const std::string& package : options_.installed) host_->bridge().setInstalled(package);
    if (options_.wifi) host_->bridge().setWifi(*options_.wifi);

    app_ = stage::createApplication();
    if (!app_) {
        error = "the game made no application object";
        return false;
    }
    host_->setLifecycleCallbacks([this] { app_->applicationDidEnterBackground(); },
                                 [this] { app_->applicationWillEnterForeground(); });
    app_->initGLContextAttrs();
    const bool launched = app_->applicationDidFinishLaunching();
    drainLog();
    if (!launched) {
        error = "the game's launch callback failed";
        return false;
    }
    std::fflush(out_);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Output and time
// ---------------------------------------------------------------------------------------------------
void SimRunner::print(const std::string& line) {
    // Kept without the newline, which is why expectline can compare a stored line with its text
    // directly. Nothing is flushed here; start() and run() flush when they finish.
    printed_.push_back(line);
    std::fputs(line.c_str(), out_);
    std::fputc('\n', out_);
}

void SimRunner::drainLog() {
    for (const std::string& entry : host_->takeNewLogLines()) {
        // The prefix becomes part of the stored line, so an expectline for game output has to
        // include "log: ". Splitting first gives each line of a longer entry its own prefix.
        for (const std::string& line : splitLines(entry)) print("log: " + line);
    }
}

void SimRunner::runFrames(int64_t frames) {
    for (int64_t i = 0; i < frames && !ended_; ++i) {
        const bool drawing = stage::Director::getInstance()->isAnimating();
        // While an HTTP request is out, a frame takes at least its real 1/60 s: the network answers
        // in real time, so a script's waits (and the requests' time-outs) mean real seconds then.
        const auto frameEnd = std::chrono::steady_clock::now() + std::chrono::microseconds(16667);
        const bool networking = stage::HttpClient::getInstance().pendingCount() > 0;
        const bool timed = !frameTimesFile_.empty();
        if (timed) {
            // The host settles the background decodes at the start of each frame, which a drawn game
            // never waits for: done before the clock starts, the frame times only the frame's own work.
            if (drawing) host_->waitForAsyncLoads();
            frameTimes_.frameBegins();
        }
        host_->step(1);
        if (timed) frameTimes_.frameEnds(host_->frameCount(), sceneName());
        if (networking) std::this_thread::sleep_until(frameEnd);
        if (drawing && target_) ++framesDrawn_;
        drainLog();
        collectSounds();
        if (stage::Director::getInstance()->isEndRequested()) {
            ended_ = true;
            print("ended");
        }
    }
}

void SimRunner::runFor(double seconds) { runFrames(stage::HeadlessHost::framesIn(seconds)); }

void SimRunner::dragAlong(stage::Vec2 from, stage::Vec2 to, double seconds) {
    // As HeadlessHost::drag: one move per frame along the line, the last one reaching the end.
    const int64_t moves = std::max<int64_t>(1, stage::HeadlessHost::framesIn(seconds));
    host_->touchDown(from.x, from.y);
    for (int64_t k = 1; k <= moves; ++k) {
        drainLog();
        runFrames(1);
        // With 4 moves the touch goes to 1/4, 1/2 and 3/4 of the way, then to the end point
        // itself. The last one uses the given point rather than lerp, so float rounding cannot
        // leave it slightly off. Each move is sent after its frame, and the release follows the
        // last move with no frame between.
        const stage::Vec2 at = k == moves ? to : from.lerp(to, static_cast<float>(k) / static_cast<float>(moves));
        host_->touchMove(at.x, at.y);
    }
    host_->touchUp(to.x, to.y);
}

// ---------------------------------------------------------------------------------------------------
// Commands
// ---------------------------------------------------------------------------------------------------
int SimRunner::run(const Command& command) {
    // Stays kExitOk unless a command can fail: tapnode, dragnode, expect, expectline, shot and
    // progress are the ones that set it.
    int status = kExitOk;
    const double* n = command.numbers;
    const auto x = [](double v) { return static_cast<float>(v); };
    switch (command.kind) {
        case CommandKind::Wait:
            runFor(n[0]);
            break;
        case CommandKind::Tap:
            host_->touchDown(x(n[0]), x(n[1]));
            drainLog();
            // One frame between the two phases lets the game update while the touch is held. Once
            // the game has ended no frame runs, but both phases are still delivered.
            runFrames(1);
            host_->touchUp(x(n[0]), x(n[1]));
            break;
        case CommandKind::Down:
            // The single phases run no frame, so a script decides with wait how much game time
            // passes between down, move and up.
            host_->touchDown(x(n[0]), x(n[1]));
            break;
        case CommandKind::Move:
            host_->touchMove(x(n[0]), x(n[1]));
            break;
        case CommandKind::Up:
            host_->touchUp(x(n[0]), x(n[1]));
            break;
        case CommandKind::Drag:
            dragAlong({x(n[0]), x(n[1])}, {x(n[2]), x(n[3])}, n[4]);
            break;
        case CommandKind::KeyBack:
            host_->keyReleased(stage::KeyCode::BACK);
            break;
        case CommandKind::KeyMenu:
            host_->keyReleased(stage::KeyCode::MENU);
            break;
        case CommandKind::Background:
            host_->enterBackground();
            break;
        case CommandKind::Foreground:
            host_->enterForeground();
            break;
        case CommandKind::Scene:
            printScene();
            break;
        case CommandKind::Find:
            printFound(command.text);
            break;
        case CommandKind::TapNode:
            status = tapNode(command.text);
            break;
        case CommandKind::DragNode:
            status = dragNode(command.text, {x(n[0]), x(n[1])}, n[2]);
            break;
        case CommandKind::Dump:
            printDump();
            break;
        case CommandKind::Save:
            printSave();
            break;
        case CommandKind::Sounds:
            printSounds();
            break;
        case CommandKind::Expect:
        case CommandKind::ExpectLine:
            status = expect(command.text, command.kind == CommandKind::ExpectLine);
            break;
        case CommandKind::Shot:
            status = shot(command.text);
            break;
        case CommandKind::Progress:
            // The savedata is written by start(); one after the game has started would be read by
            // nothing (main.cpp refuses such a script).
            print("progress failed: the game has already started");
            status = kExitBadScript;
            break;
    }
    // Prints what the command made the game log before the next command starts, so an expect right
    // after a tap can find the lines its release caused.
    drainLog();
    std::fflush(out_);
    return status;
}

void SimRunner::printScene() { print("scene: " + sceneName()); }

std::string SimRunner::sceneName() const {
    // The class of the first layer the player sees. A scene without a layer is named by its own class
    // when that is the game's (Loading), and is "none" when it is a plain engine scene.
    stage::Node* root = stage::sceneRootForTools();
    std::string name = "none";
    if (root) {
        for (const auto& child : root->getChildren()) {
            if (dynamic_cast<stage::Layer*>(child.get())) {
                name = child->getDescription();
                break;
            }
        }
        if (name == "none" && root->getDescription() != "Scene") name = root->getDescription();
    }
    return name;
}

void SimRunner::printFound(const std::string& name) {
    std::vector<stage::Node*> nodes = stage::findVisibleNodesShowing(stage::sceneRootForTools(), name);
    if (nodes.empty()) {
        print("found: none");
        return;
    }
    for (stage::Node* node : nodes) {
        const stage::Vec2 centre = stage::worldCentreOf(node);
        // Rounded to one decimal for reading: a centre at x 100.04 is printed as 100.0, while
        // tapNode() and dragNode() use the unrounded position.
        print(stage::formatString("found: %.1f %.1f", centre.x, centre.y));
    }
}

// The failure line is printed here under the given command name, so callers only turn null into
// kExitFailed.
stage::Node* SimRunner::firstNodeShowing(const std::string& name, const char* command) {
    std::vector<stage::Node*> nodes = stage::findVisibleNodesShowing(stage::sceneRootForTools(), name);
    if (nodes.empty()) {
        print(std::string(command) + " failed: no visible node shows " + name);
        return nullptr;
    }
    return nodes.front();
}

int SimRunner::tapNode(const std::string& name) {
    stage::Node* node = firstNodeShowing(name, "tapnode");
    if (!node) return kExitFailed;
    // Copied before the frame runs: the press may move or remove the node, and the release must
    // still land where the press did without touching the pointer again.
    const stage::Vec2 centre = stage::worldCentreOf(node);
    host_->touchDown(centre.x, centre.y);
    drainLog();
    runFrames(1);
    host_->touchUp(centre.x, centre.y);
    return kExitOk;
}

int SimRunner::dragNode(const std::string& name, stage::Vec2 to, double seconds) {
    stage::Node* node = firstNodeShowing(name, "dragnode");
    if (!node) return kExitFailed;
    // The start point is taken once, before the touch begins; the path does not follow a node that
    // moves during the drag.
    dragAlong(stage::worldCentreOf(node), to, seconds);
    return kExitOk;
}

void SimRunner::printDump() {
    const std::string tree = stage::dumpNodeTree(stage::sceneRootForTools());
    if (tree.empty()) {
        print("dump: none");
        return;
    }
    for (const std::string& line : splitLines(tree)) {
        // Skips the empty piece that a final newline in the tree text would leave.
        if (!line.empty()) print(line);
    }
}

void SimRunner::printSave() {
    std::vector<uint8_t> bytes;
    if (!stage::FileUtils::readFile(stage::FileUtils::getInstance().getWritablePath() + kSaveDataName, bytes)) {
        print("save: none");
        return;
    }
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        // High digit first, always two per byte: 0x2F gives '2' then 'f'. decodeHex() reads the
        // same order, so a saved line's HEX can be given back to progress.
        hex += kHex[b >> 4];
        hex += kHex[b & 0xF];
    }
    print("save: " + hex);
}

void SimRunner::collectSounds() {
    for (std::string& line : sounds_.takeBatch(host_->audio()->takeCalls())) soundLines_.push_back(std::move(line));
}

void SimRunner::printSounds() {
    collectSounds();
    for (const std::string& line : std::exchange(soundLines_, {})) print(line);
}

int SimRunner::expect(const std::string& text, bool wholeLine) {
    for (size_t i = 0; i < printed_.size(); ++i) {
        if (wholeLine ? printed_[i] == text : printed_[i].find(text) != std::string::npos) {
            // Nothing up to the match can be searched again: let it go.
            printed_.erase(printed_.begin(), printed_.begin() + static_cast<std::ptrdiff_t>(i + 1));
            return kExitOk;
        }
    }
    print(std::string(wholeLine ? "expectline" : "expect") + " failed: " + text);
    return kExitFailed;
}

// Needs target_, which start() creates only when options_.render is set.
int SimRunner::shot(const std::string& file) {
    // The frame on screen is the last one drawn; before the first frame, the scene as it stands.
    if (framesDrawn_ == 0) {
        host_->drawFrame();
        // Marks the picture as drawn, so a second shot with no frame between writes the same one
        // instead of drawing again.
        framesDrawn_ = 1;
    }
    if (!target_->writePNG(file)) {
        // Puts anything logged by the failed write ahead of the failure line.
        drainLog();
        print("shot failed: cannot write " + file);
        return kExitFailed;
    }
    print("shot: " + file);
    return kExitOk;
}

}  // namespace sim
