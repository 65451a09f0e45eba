// The promotion panel end to end against a promotion service on 127.0.0.1 (PromoServer): opened from
// the opening scene's promotion button, it downloads every picture the list names and draws them (a
// screenshot, checked pixel by pixel where each download differs from the packaged picture it
// replaces); with the service unreachable it shows the packaged list and pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/assets/Image.h"
#include "tests/e2e/PromoServer.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using promotest::PromoServer;
using promotest::Reply;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string packaged(const std::string& name) { return readFile(fs::path(ZG_RESOURCES) / "update" / name); }

stage::Image decode(const std::string& bytes, const std::string& name) {
    return stage::Image::decodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), name);
}

// A pixel of a picture, x right and y down from its top-left corner.
const uint8_t* pixelAt(const stage::Image& image, int x, int y) {
    return &image.getPixels()[(static_cast<size_t>(y) * static_cast<size_t>(image.getWidth()) + static_cast<size_t>(x)) * 4];
}

int colourDistance(const uint8_t* a, const uint8_t* b) {
    int most = 0;
    for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(int(a[c]) - int(b[c])));
    return most;
}

// The packaged apps whose icons the list's pictures are taken from.
const std::vector<std::string> kPackages = {"org.zigarden.ShuXingXing", "org.zigarden.PinYinChuan", "org.zigarden.GuShiShu",
                                            "org.zigarden.HuaHuaYu", "org.zigarden.XiaoYueDui", "org.zigarden.ZiGarden"};

struct Shown {
    std::string file;        // the picture's file name ("org.x.png", "moudle0.png", "show1.png")
    std::string servedFrom;  // the packaged picture served for it
    std::string fallback;    // what the panel shows without the download
    float x, y;              // its centre on screen, design points
};

class PromoPanelServerTest : public ::testing::Test {
protected:
    fs::path root() const { return tmp_.path(); }
    fs::path home() const { return root() / "home"; }

    promotest::SimRun play(const std::string& host, const std::vector<std::string>& extra, const std::string& script) {
        fs::create_directories(home());
        std::vector<std::string> args{"--resources", ZG_RESOURCES, "--writable", home().string(), "--promotion-host", host};
        args.insert(args.end(), extra.begin(), extra.end());
        return promotest::runSim(ZG_SIM, args, script, (root() / "script.sim").string());
    }

    stage::test::TempDir tmp_{"zg_promo_panel_e2e"};
};

// The list: two banners; a first module of eight apps (it folds to six and the button), a second of
// three. Every picture is served as another packaged picture, so the screen shows which one was drawn.
TEST_F(PromoPanelServerTest, EveryPictureIsDownloadedAndDrawn) {
    PromoServer server;
    std::vector<Shown> shown;
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<color><a>255</a><r>232</r><g>245</g><b>255</b></color>\n<shows>";
    for (int i = 0; i < 2; ++i) {
        const std::string file = "show" + std::to_string(i) + ".png";
        const std::string other = "show" + std::to_string(1 - i) + ".png";
        const std::string portrait = "show" + std::to_string(i) + "_2.png";
        server.set("/pic/" + file, Reply::ok(packaged(other)));
        server.set("/pic/" + portrait, Reply::ok(packaged(other)));
        xml += "<show><id>" + std::to_string(i) + "</id><image>" + server.url("/pic/" + file) + "</image><image2>" +
               server.url("/pic/" + portrait) + "</image2><package>" + kPackages[static_cast<size_t>(i)] + "</package></show>";
        // Banner i at (148 + 321 i, 104) in its view at (24, -208) of the banner panel, whose top-left
        // corner is at (18, 521) on screen once the list shows its top.
        shown.push_back({file, other, file, 190.0f + 321.0f * static_cast<float>(i), 417.0f});
    }
    xml += "</shows>\n<modules>";
    const int appsPerModule[2] = {8, 3};
    // The list is 184 + 184 + 222 = 590 high and opens at its top: the first module's top is at 115
    // on screen, the second's at 299.
    const float moduleTop[2] = {115.0f, 299.0f};
    int serial = 0;
    for (int m = 0; m < 2; ++m) {
        const std::string title = "moudle" + std::to_string(m) + ".png";
        const std::string otherTitle = "moudle" + std::to_string(1 - m) + ".png";
        server.set("/pic/" + title, Reply::ok(packaged(otherTitle)));
        shown.push_back({title, otherTitle, title, 18.0f + 26.0f, moduleTop[m] - 85.0f});
        xml += "<module><id>" + std::to_string(m) + "</id><name>m</name><image>" + server.url("/pic/" + title) + "</image><apps>";
        for (int i = 0; i < appsPerModule[m]; ++i, ++serial) {
            const std::string package = "org.zigarden.Promo" + std::to_string(serial);
            const std::string file = package + ".png";
            const std::string from = kPackages[static_cast<size_t>(serial) % kPackages.size()] + ".png";
            server.set("/pic/" + file, Reply::ok(packaged(from)));
            xml += "<app><id>" + std::to_string(serial) + "</id><name>应用" + std::to_string(serial) + "</name><about/><url>" +
                   server.url("/pic/" + file) + "</url><version>1.0</version><package>" + package +
                   "</package><appleid/><schemes/></app>";
            // Folded, the first module shows its first six icons and the fold button.
            if (i < 6) shown.push_back({file, from, "sprite.png", 130.0f + 135.0f * static_cast<float>(i), moduleTop[m] - 76.0f});
        }
        xml += "</apps></module>";
    }
    xml += "</modules>\n";
    server.setAppList(Reply::ok(xml, "text/xml"));

    const fs::path shot = fs::path(ZG_SHOTS) / "promo_panel_downloaded.png";
    fs::remove(shot);
    promotest::SimRun run = play(server.host(), {"--render", "--installed", "org.zigarden.Promo1", "--wifi", "off"},
                                 "wait 5\n"
                                 "tapnode update/hutui_2.png\n"
                                 "wait 4\n"
                                 "expect log: requestResourceCallBack:\n"
                                 "scene\n"
                                 "expect scene: TuiGuangUI\n"
                                 "find update/push.png\n"
                                 "expect found: 940.0 39.0\n"
                                 "find update/dakai.png\n"
                                 "expect found: 233.0 86.0\n"
                                 "wait 0.2\n"
                                 "shot " + shot.string() + "\n");
    ASSERT_EQ(run.status, 0) << run.output;

    // Every picture was asked for and is in the writable directory, byte for byte.
    for (const Shown& s : shown) {
        EXPECT_EQ(server.countRequests("/pic/" + s.file), 1u) << s.file;
        EXPECT_EQ(readFile(home() / s.file), packaged(s.servedFrom)) << s.file;
    }
    EXPECT_TRUE(fs::exists(home() / "org.zigarden.Promo7.png")) << "the folded icons' pictures come too";

    // On screen each shows the downloaded picture: compare a few of its points with the picture that
    // was served, where that differs from the one it would show without the download.
    stage::Image screen = decode(readFile(shot), "shot");
    ASSERT_EQ(screen.getWidth(), 1024);
    ASSERT_EQ(screen.getHeight(), 576);
    for (const Shown& s : shown) {
        stage::Image served = decode(packaged(s.servedFrom), s.servedFrom);
        stage::Image without = decode(packaged(s.fallback), s.fallback);
        ASSERT_FALSE(served.empty() || without.empty()) << s.file;
        int compared = 0;
        for (int dy = -30; dy <= 30; dy += 15) {
            for (int dx = -10; dx <= 30; dx += 10) {
                const int px = served.getWidth() / 2 + dx, py = served.getHeight() / 2 + dy;
                const int wx = without.getWidth() / 2 + dx, wy = without.getHeight() / 2 + dy;
                if (px < 0 || py < 0 || px >= served.getWidth() || py >= served.getHeight()) continue;
                if (wx < 0 || wy < 0 || wx >= without.getWidth() || wy >= without.getHeight()) continue;
                const uint8_t* want = pixelAt(served, px, py);
                if (want[3] != 255 || pixelAt(without, wx, wy)[3] != 255 || colourDistance(want, pixelAt(without, wx, wy)) < 40) continue;
                const int sx = static_cast<int>(s.x) + dx, sy = 576 - static_cast<int>(s.y) + dy;
                if (sx < 0 || sy < 0 || sx >= 1024 || sy >= 576) continue;
                EXPECT_LE(colourDistance(pixelAt(screen, sx, sy), want), 6) << s.file << " at " << sx << "," << sy;
                ++compared;
            }
        }
        EXPECT_GT(compared, 0) << s.file << ": no point tells the download from the packaged picture";
    }
}

// With the service unreachable (a port nobody listens on), the panel shows the packaged list with its
// packaged pictures.
TEST_F(PromoPanelServerTest, WithoutTheServiceThePackagedListShows) {
    int port = 0;
    {
        PromoServer closed;
        port = closed.port();
    }
    promotest::SimRun run = play("127.0.0.1:" + std::to_string(port), {},
                                 "wait 5\n"
                                 "tapnode update/hutui_2.png\n"
                                 "wait 3\n"
                                 "expect log: requestResourceCallBack:\n"
                                 "scene\n"
                                 "expect scene: TuiGuangUI\n"
                                 "find update/org.zigarden.HuaHuaYu.png\n"
                                 "expect found: 265.0 223.0\n"
                                 "find update/show1.png\n"
                                 "expect found: 511.0 417.0\n"
                                 "find update/moudle1.png\n"
                                 "expect found: 44.0 214.0\n");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(fs::exists(home() / "app.xml")) << "nothing stored from a failed fetch";
}

}  // namespace
