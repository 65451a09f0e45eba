// page_script_gen: writes the zigarden-sim scripts that play the character pages on the generated
// resources, from the built config.xml and config_bihua.xml (the strokes' points are data, so the
// scripts are made from it rather than written by hand).
//
//   page_script_gen RESOURCES OUTDIR
//
// Writes into OUTDIR:
//   page_road.sim      page 1 from the room: a character dragged onto the board opens the
//                      transformation with its voice; the stroke order all at once and step by step
//                      to the end; a finger lifted mid-stroke brings the stroke's dots back; the whole
//                      character traced to the win sound; the back key returns to the room.
//   page_all_N.sim     page N (1 to 5): every character opened, watched stroke by stroke and traced
//                      to the win sound; the selector's back button returns to the room.
//   page_shots.sim     page 1 drawn (with --render) with its list, a carried character and each mode.
// The page's layout is the game's: the list at (152, 410), thumbnail i at (64 + 142 i, h / 2 + 10) in
// it, arrows stepping it by 142; the mode buttons at x 940; a mode layer at (250, 90) whose tracing
// picture is centred at (265, 115) in it, the points measured from its lower-left corner. Exit status
// 0 when every script was written, 1 when the data cannot be read.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/ConfigPage.h"
#include "Classes/HelloWorld.h"
#include "engine/base/Types.h"

namespace fs = std::filesystem;
using stage::Vec2;

namespace {

// Savedata of a child past the tutorial with every story passed: every page open, music on.
constexpr const char* kAllOpen = "00000000000101010101000000000000000000000100000000000000";
constexpr Vec2 kDropAt{520.0f, 260.0f};  // within 100 of the centre: placed at once
constexpr Vec2 kAddStep{888.0f, 460.0f};
constexpr Vec2 kTracePictureCentre{250.0f + 265.0f, 90.0f + 115.0f};
constexpr float kFingerStep = 5.0f;  // points per move event, well under the 10 between dots
constexpr int kSettleMoves = 30;     // moves at a stroke's end until its last dots are collected

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The file a resource name resolves to: the resources root, then the page folder, then "scene".
fs::path resolve(const fs::path& root, int page, const std::string& name) {
    for (const fs::path& dir : {root, root / HelloWorld::pageFolder(page), root / "scene"}) {
        if (fs::is_regular_file(dir / name)) return dir / name;
    }
    return {};
}

// A PNG's size from its header; (0, 0) when it is not one.
stage::Size pngSize(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char h[24] = {};
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return {};
    auto be32 = [&](int at) { return (uint32_t(h[at]) << 24) | (uint32_t(h[at + 1]) << 16) | (uint32_t(h[at + 2]) << 8) | h[at + 3]; };
    return stage::Size(static_cast<float>(be32(16)), static_cast<float>(be32(20)));
}

std::string xy(Vec2 p) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f %.1f", p.x, p.y);
    return text;
}

class Writer {
public:
    Writer(const fs::path& root, int page, const config_page& config) : root_(root), page_(page), config_(config) {}
    std::ostringstream out;

    void line(const std::string& text) { out << text << '\n'; }

    // From launch into the page, through the room's character table.
    void openPage() {
        line(std::string("progress ") + kAllOpen);
        line("wait 4.6");
        line("tapnode main/main_yuan.png");
        line("wait 1.2");
        line("scene");
        line("expectline scene: MainScene");
        line("tap 53 61");
        line("wait 0.6");
        line("tapnode shizi_cell" + std::to_string(page_ - 1) + ".png");
        line("expect log: enterPage: " + std::to_string(15 + 2 * (page_ - 1) + 1));
        line("wait 2.5");
        line("scene");
        line("expectline scene: HelloWorld");
        line("sounds");
        offset_ = 0;
    }

    // Pages the list with the right arrow until thumbnail i's centre lies inside the window, then
    // carries it onto the board: the transformation opens with the character's voice.
    void openCharacter(int i) {
        const config_zi& zi = config_.zi[i];
        while (64.0f + 142.0f * static_cast<float>(i) + offset_ >= HelloWorld::kListViewWidth - 20.0f) {
            line("tap " + xy(kAddStep));
            line("wait 0.3");
            offset_ -= 142.0f;
        }
        const Vec2 thumbnail = thumbnailCentre(i);
        line("# character " + std::to_string(i + 1) + ": " + zi.zi_begin);
        line("drag " + xy(thumbnail) + " " + xy(kDropAt) + " 0.5");
        line("expect log: " + stageName(i, 1));
        line("wait 0.5");
        line("expect log: ZISOUND");
        line("sounds");
        line("expect sound: " + zi.touch_voice);
        line("expect sound: " + zi.end_voice);
    }

    // The first character under the finger, carried over the board and not yet let go.
    void carryFirst(Vec2 over) {
        const Vec2 thumbnail = thumbnailCentre(0);
        line("down " + xy(thumbnail));
        line("move " + xy(thumbnail.lerp(over, 0.5f)));
        line("move " + xy(over));
        line("wait 0.3");
    }

    // The stroke-order player: all steps (the character's voice), then step by step to the last
    // stroke, each with its own voice; next step is off at the end.
    void strokeOrder(int i) {
        const config_zi& zi = config_.zi[i];
        const config_ani& sequence = zi.ani[4];
        const float frame = sequence.ani_delay / 10.0f;
        line("tap 940 210");
        line("wait 0.2");
        line("tapnode anniu4_page4_1.png");
        line("expect log: allstep");
        line("expect log: ALLSTEPSOUND");
        line("wait " + seconds(static_cast<float>(sequence.ani_num) * frame + 0.2f));
        line("tapnode anniu5_page4_1.png");
        line("expect log: substep");
        for (int k = 0; k + 1 < zi.allstepnum; ++k) {
            if (k > 0) line("tapnode anniu6_page4_1.png");
            line("expect log: SUBSTEPSOUND " + std::to_string(k));
            line("sounds");
            line("expect sound: " + zi.strokes[k].sound);
            line("wait " + seconds(static_cast<float>(zi.step[k + 1] - zi.step[k]) * frame + 0.1f));
        }
        line("find anniu6_page4_1.png");
        line("expectline found: none");
    }

    // The tracing mode.
    void openTracing() {
        line("tap 940 110");
        line("wait 0.1");
    }

    // A stroke's points on the screen.
    std::vector<Vec2> strokePoints(int i, int s) const {
        const config_zi& zi = config_.zi[i];
        const stage::Size picture = pngSize(resolve(root_, page_, zi.trace_image));
        const Vec2 origin{kTracePictureCentre.x - picture.width / 2.0f, kTracePictureCentre.y - picture.height / 2.0f};
        std::vector<Vec2> points;
        for (int k = 0; k < zi.strokes[s].count; ++k) points.push_back(origin + Vec2{zi.strokes[s].points[k].x, zi.strokes[s].points[k].y});
        return points;
    }

    // Puts the finger on the stroke's start and moves it along the stroke; `share` of its length
    // (1: the whole stroke and a rest at its end), then lifts it (unless `lift` is false).
    Vec2 traceStroke(int i, int s, float share, bool lift = true) {
        const std::vector<Vec2> points = strokePoints(i, s);
        if (points.size() < 2) return {};
        float length = 0.0f;
        for (size_t k = 1; k < points.size(); ++k) length += points[k - 1].distance(points[k]);
        const float stopAt = length * share;
        line("down " + xy(points[0]));
        float travelled = 0.0f;
        Vec2 at = points[0];
        for (size_t k = 1; k < points.size() && travelled < stopAt; ++k) {
            const float segment = points[k - 1].distance(points[k]);
            const int moves = std::max(1, static_cast<int>(segment / kFingerStep));
            for (int m = 1; m <= moves && travelled < stopAt; ++m) {
                at = points[k - 1].lerp(points[k], static_cast<float>(m) / static_cast<float>(moves));
                travelled += segment / static_cast<float>(moves);
                line("move " + xy(at));
            }
        }
        if (share >= 1.0f) {
            for (int m = 0; m < kSettleMoves; ++m) line("move " + xy(at));
        }
        if (lift) {
            line("up " + xy(at));
            line("wait 0.05");
        }
        return at;
    }

    // Every stroke of the character, to the win sound.
    void traceAll(int i) {
        for (int s = 0; s < config_.zi[i].stroke_count; ++s) traceStroke(i, s, 1.0f);
        line("expect log: WINSOUND");
        line("sounds");
        line("expect sound: nitaibangle.mp3");
    }

    float offset_ = 0.0f;

private:
    // Thumbnail i's centre on the screen, the list paged by offset_.
    Vec2 thumbnailCentre(int i) const {
        const stage::Size list = pngSize(resolve(root_, page_, config_.zi[i].zi_begin));
        return {152.0f + 64.0f + 142.0f * static_cast<float>(i) + offset_, 410.0f + list.height / 2.0f + 10.0f};
    }
    std::string stageName(int i, int atlas) const {
        char name[64];
        std::snprintf(name, sizeof name, "page%d_zi%d_%d.png", page_, i + 1, atlas);
        return name;
    }
    static std::string seconds(float s) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", s);
        return text;
    }

    fs::path root_;
    int page_;
    const config_page& config_;
};

bool write(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: page_script_gen RESOURCES OUTDIR\n");
        return 2;
    }
    const fs::path root = argv[1];
    const fs::path outDir = argv[2];
    fs::create_directories(outDir);
    const std::string pages = readText(root / "config.xml");
    const std::string strokes = readText(root / "config_bihua.xml");

    for (int page = 1; page <= 5; ++page) {
        config_page config;
        std::string version;
        if (!readPageConfig(pages, page, config, version) || !readPageStrokes(strokes, page, config) || config.page_zi_num < 1) {
            std::fprintf(stderr, "page_script_gen: page %d cannot be read from %s\n", page, root.c_str());
            return 1;
        }
        Writer all(root, page, config);
        all.line("# Page " + std::to_string(page) + ": every character opened, watched stroke by stroke, traced.");
        all.openPage();
        for (int i = 0; i < config.page_zi_num; ++i) {
            all.openCharacter(i);
            all.strokeOrder(i);
            all.openTracing();
            all.traceAll(i);
        }
        // The selector's back button returns to the room, as the back key does (page_road).
        all.line("tapnode doctor/select_back.png");
        all.line("wait 2.5");
        all.line("scene");
        all.line("expectline scene: MainScene");
        if (!write(outDir / ("page_all_" + std::to_string(page) + ".sim"), all.out.str())) return 1;

        if (page != 1) continue;
        Writer road(root, page, config);
        road.line("# Page 1 from the room: the transformation, the stroke order, tracing with a lifted finger, back.");
        road.openPage();
        road.openCharacter(0);
        road.strokeOrder(0);
        road.openTracing();
        // Half the first stroke: its first dot has been collected (hidden). The finger lifts: it
        // shows again. (The dots are told by their picture and place; the plane sits there too.)
        const std::vector<Vec2> first = road.strokePoints(0, 0);
        char dot[96];
        std::snprintf(dot, sizeof dot, "yun.png\" pos=%.1f,%.1f", first[0].x, first[0].y);
        const Vec2 lifted = road.traceStroke(0, 0, 0.5f, false);
        road.line("dump");
        road.line(std::string("expect ") + dot + " visible=0");
        road.line("up " + xy(lifted));
        road.line("expect log: HuaHua::end");
        road.line("dump");
        road.line(std::string("expect ") + dot + " visible=1");
        road.traceAll(0);
        road.line("key back");
        road.line("wait 2.5");
        road.line("scene");
        road.line("expectline scene: MainScene");
        if (!write(outDir / "page_road.sim", road.out.str())) return 1;

        // Screenshots (with --render) of page 1: the list, a character carried, the transformation,
        // the whole stroke order, tracing.
        Writer shots(root, page, config);
        shots.line("# Page 1 drawn offscreen in each of its states.");
        shots.openPage();
        shots.line("wait 0.5");
        shots.line("shot page_list.png");
        shots.carryFirst(kDropAt);
        shots.line("shot page_carry.png");
        shots.line("up " + xy(kDropAt));
        shots.line("wait 2.0");
        shots.line("shot page_bianxing.png");
        shots.line("tap 940 210");
        shots.line("wait 0.2");
        shots.line("tapnode anniu4_page4_1.png");
        shots.line("wait " + std::to_string(config.zi[0].ani[4].ani_num * config.zi[0].ani[4].ani_delay / 10.0f + 0.5f));
        shots.line("shot page_bihua.png");
        shots.line("tap 940 110");
        shots.line("wait 0.3");
        shots.line("shot page_miaohong.png");
        if (!write(outDir / "page_shots.sim", shots.out.str())) return 1;
    }
    return 0;
}
