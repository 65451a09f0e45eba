// The promotion service end to end: zigarden-sim on the generated resources against a promotion
// service on 127.0.0.1 (PromoServer). The opening scene's background fetch stores the list and offers
// the update for a newer version (with a screenshot of the prompt); then each fault of the network in
// turn, with the game kept responsive, the last good files kept, and nothing written outside the
// writable directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/FileUtils.h"
#include "engine/assets/Image.h"
#include "tests/e2e/PromoServer.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using promotest::PromoServer;
using promotest::Reply;

std::string readFile(const fs::path& path) { return promotest::readFile(path.string()); }

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string packaged(const std::string& name) { return readFile(fs::path(ZG_RESOURCES) / name); }

struct ListedApp {
    std::string name;
    std::string package;
    std::string version;
    std::string iconUrl;
};

// An app list in the service's positional shape: colour, banners (package, picture address), modules.
std::string appList(const std::vector<std::pair<std::string, std::string>>& banners,
                    const std::vector<std::pair<std::string, std::vector<ListedApp>>>& modules) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<color><a>255</a><r>230</r><g>245</g><b>255</b></color>\n<shows>";
    for (size_t i = 0; i < banners.size(); ++i) {
        xml += "<show><id>" + std::to_string(i) + "</id><image>" + banners[i].second + "</image><image2>" + banners[i].second +
               "</image2><package>" + banners[i].first + "</package></show>";
    }
    xml += "</shows>\n<modules>";
    for (size_t m = 0; m < modules.size(); ++m) {
        xml += "<module><id>" + std::to_string(m) + "</id><name>m</name><image>" + modules[m].first + "</image><apps>";
        for (const ListedApp& app : modules[m].second) {
            xml += "<app><id>1</id><name>" + app.name + "</name><about/><url>" + app.iconUrl + "</url><version>" + app.version +
                   "</version><package>" + app.package + "</package><appleid/><schemes/></app>";
        }
        xml += "</apps></module>";
    }
    return xml + "</modules>\n";
}

// Every regular file under `root`, as paths relative to it.
std::set<std::string> filesUnder(const fs::path& root) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file() || entry.is_symlink()) files.insert(fs::relative(entry.path(), root).string());
    }
    return files;
}

class PromoServiceTest : public ::testing::Test {
protected:
    fs::path root() const { return tmp_.path(); }
    fs::path home() const { return root() / "home"; }

    promotest::SimRun play(const std::string& host, const std::string& script, bool render = false) {
        fs::create_directories(home());
        std::vector<std::string> args{"--resources", ZG_RESOURCES, "--writable", home().string(), "--promotion-host", host};
        if (render) args.push_back("--render");
        return promotest::runSim(ZG_SIM, args, script, (root() / "script.sim").string());
    }

    // Nothing but the writable directory's files (and the script) under the test's folder.
    void expectNothingOutsideHome() {
        for (const std::string& file : filesUnder(root())) {
            EXPECT_TRUE(file == "script.sim" || file.rfind("home/", 0) == 0) << "written outside the writable directory: " << file;
        }
    }

    stage::test::TempDir tmp_{"zg_promo_e2e"};
};

// --- the background fetch and the update prompt ----------------------------------------------------

TEST_F(PromoServiceTest, TheOpeningScenesFetchStoresTheListAndOffersTheNewerVersion) {
    PromoServer server;
    const std::string list = appList({}, {{server.url("/pic/m0.png"),
                                           {{"字花园", "org.zigarden.ZiGarden", "99.1", server.url("/pic/zg.png")},
                                            {"数星星", "org.zigarden.ShuXingXing", "1.2", server.url("/pic/s.png")}}}});
    server.setAppList(Reply::ok(list, "text/xml"));
    const fs::path shot = root() / "update_prompt.png";
    promotest::SimRun run = play(server.host(),
                                 "wait 6\n"
                                 "scene\n"
                                 "expect scene: KaiChang\n"
                                 "find update/gengxin.png\n"
                                 "expect found: 512.0 288.0\n"
                                 "shot " + shot.string() + "\n"
                                 "tap 450 300\n"  // on the picture, outside both buttons: it stays
                                 "find update/gengxin.png\n"
                                 "expect found: 512.0 288.0\n"
                                 "tap 400 180\n"  // the update button
                                 "wait 0.5\n"
                                 "expect openUrl:org.zigarden.ZiGarden\n"
                                 "find update/gengxin.png\n"
                                 "expect found: none\n",
                                 true);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(server.countRequests(promotest::kAppListPath), 1u) << "one background fetch";
    EXPECT_EQ(readFile(home() / "app.xml"), list) << "the answer is stored byte for byte";

    // The prompt is drawn one to one at the screen's centre: its two buttons where they take taps.
    std::vector<uint8_t> shotBytes;
    ASSERT_TRUE(stage::FileUtils::readFile(shot.string(), shotBytes));
    stage::Image picture = stage::Image::decodePng(shotBytes.data(), shotBytes.size(), "shot");
    const std::string reference = packaged("update/gengxin.png");
    stage::Image prompt = stage::Image::decodePng(reinterpret_cast<const uint8_t*>(reference.data()), reference.size(), "gengxin");
    ASSERT_EQ(picture.getWidth(), 1024);
    ASSERT_EQ(prompt.getWidth(), 520);
    for (auto [x, y] : {std::pair{320, 150}, std::pair{490, 225}, std::pair{540, 150}, std::pair{700, 225}, std::pair{700, 330}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        const uint8_t* a = &picture.getPixels()[(static_cast<size_t>(576 - y) * 1024 + x) * 4];
        const uint8_t* b = &prompt.getPixels()[(static_cast<size_t>(458 - y) * 520 + (x - 252)) * 4];
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(a[c], b[c], 3);
    }
    // Kept beside the build for a person to look at.
    fs::copy_file(shot, fs::path(ZG_BUILD_DIR) / "promo_update_prompt.png", fs::copy_options::overwrite_existing);
}

TEST_F(PromoServiceTest, NoPromptForTheSameVersionOrOnceTheChildHasLeftForTheRoom) {
    PromoServer server;
    server.setAppList(Reply::ok(appList({}, {{"", {{"字花园", "org.zigarden.ZiGarden", "1.0", ""}}}})));
    promotest::SimRun same = play(server.host(), "wait 6\nfind update/gengxin.png\nexpect found: none\n");
    EXPECT_EQ(same.status, 0) << same.output;

    // The fetch stalls until after the disc tap; when it times out, the stored list names a newer
    // version, but the child is in the room: no prompt there.
    PromoServer slow;
    slow.setAppList(Reply::stall());
    fs::remove_all(home());
    writeFile(home() / "app.xml", appList({}, {{"", {{"字花园", "org.zigarden.ZiGarden", "99.0", ""}}}}));
    promotest::SimRun left = play(slow.host(),
                                  "wait 5\ntap 522 196\nwait 12\nexpect app.version:99.0\nscene\nexpect scene: MainScene\n"
                                  "find update/gengxin.png\nexpect found: none\n");
    EXPECT_EQ(left.status, 0) << left.output;
}

// --- faults ---------------------------------------------------------------------------------------

// A fault of the network: how the server answers the list, and the pictures' answers.
struct Fault {
    const char* name;
    enum class Kind { Refused, List, Pictures, Names } kind;
    Reply list;          // the list's answer (for List)
    Reply picture;       // the answer of every listed picture (for Pictures)
    double waitSeconds;  // how long the panel's fetch may take
};

std::ostream& operator<<(std::ostream& out, const Fault& fault) { return out << fault.name; }

const Fault kFaults[] = {
    {"connection_refused", Fault::Kind::Refused, {}, {}, 3},
    {"not_found", Fault::Kind::List, Reply::withStatus(404), {}, 3},
    {"server_error", Fault::Kind::List, Reply::withStatus(500, "<c/>"), {}, 3},
    {"stall_past_the_time_out", Fault::Kind::List, Reply::stall(), {}, 24},
    {"body_cut_short", Fault::Kind::List, Reply::cutShort(std::string(200000, ' ') + "<c/>"), {}, 3},
    {"body_over_the_cap", Fault::Kind::List, Reply::ok("<c/>" + std::string((1u << 20) + 1, ' ')), {}, 3},
    {"redirect_loop", Fault::Kind::List, Reply::redirectLoop(), {}, 3},
    {"file_address_in_the_list", Fault::Kind::Pictures, {}, {}, 3},
    {"picture_cut_short", Fault::Kind::Pictures, {}, Reply::cutShort(std::string(300000, 'p')), 3},
    {"picture_over_the_cap", Fault::Kind::Pictures, {}, Reply::ok(std::string((4u << 20) + 1, 'p')), 3},
    {"picture_redirect_loop", Fault::Kind::Pictures, {}, Reply::redirectLoop(), 3},
    {"picture_not_a_png", Fault::Kind::Pictures, {}, Reply::ok("<html><body>Sign in to use this Wi-Fi</body></html>"), 3},
    {"hostile_names", Fault::Kind::Names, {}, {}, 3},
};

class PromoFaultTest : public PromoServiceTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(PromoFaultTest, TheGameStaysResponsiveAndKeepsTheLastGoodFiles) {
    const Fault& fault = GetParam();
    std::optional<PromoServer> server(std::in_place);
    std::string host = server->host();

    // The last good files of an earlier run: a list whose pictures are all at the server, and one of
    // its pictures.
    const std::string lastList = appList({{"org.zigarden.ShuXingXing", server->url("/pic/show.png")}},
                                         {{server->url("/pic/m0.png"),
                                           {{"数星星", "org.zigarden.ShuXingXing", "1.2", server->url("/pic/s.png")},
                                            {"字花园", "org.zigarden.ZiGarden", "0.1.0", server->url("/pic/zg.png")}}}});
    const std::string lastPicture = packaged("update/org.zigarden.ShuXingXing.png");
    writeFile(home() / "app.xml", lastList);
    writeFile(home() / "org.zigarden.ShuXingXing.png", lastPicture);
    std::string expectedList = lastList;

    const std::string escapeName = "zg-promo-escape-" + std::to_string(getpid());
    switch (fault.kind) {
    case Fault::Kind::Refused:
        server.reset();  // nothing listens on its port any more
        break;
    case Fault::Kind::List:
        server->setAppList(fault.list);
        for (const char* pic : {"/pic/show.png", "/pic/m0.png", "/pic/s.png", "/pic/zg.png"}) server->set(pic, Reply::withStatus(404));
        break;
    case Fault::Kind::Pictures: {
        // A good list now, whose pictures fail (or are file addresses the client refuses).
        const bool file = std::string(fault.name) == "file_address_in_the_list";
        auto at = [&](const std::string& path) { return file ? "file://" + (home() / "app.xml").string() : server->url(path); };
        expectedList = appList({{"org.zigarden.ShuXingXing", at("/pic/show.png")}},
                               {{at("/pic/m0.png"), {{"数星星", "org.zigarden.ShuXingXing", "1.2", at("/pic/s.png")}}}});
        server->setAppList(Reply::ok(expectedList));
        for (const char* pic : {"/pic/show.png", "/pic/m0.png", "/pic/s.png"}) server->set(pic, fault.picture);
        break;
    }
    case Fault::Kind::Names: {
        // Packages that would name files outside the writable directory; each picture is served.
        const std::vector<std::string> packages{"../" + escapeName, "/tmp/" + escapeName, "sub/" + escapeName,
                                                std::string(400, 'n'), "..", ""};
        std::vector<ListedApp> apps;
        for (size_t i = 0; i < packages.size(); ++i) {
            std::string path = "/pic/hostile" + std::to_string(i) + ".png";
            server->set(path, Reply::ok(lastPicture));
            apps.push_back({"坏" + std::to_string(i), packages[i], "1", server->url(path)});
        }
        expectedList = appList({}, {{server->url("/pic/m0.png"), apps}});
        server->setAppList(Reply::ok(expectedList));
        server->set("/pic/m0.png", Reply::ok(lastPicture));
        break;
    }
    }

    // The opening scene's fetch, the panel opened from the promotion button with its own fetch and
    // the picture chain, then the back key out of the panel; the game answers throughout.
    const std::string wait = std::to_string(fault.waitSeconds);
    promotest::SimRun run = play(host,
                                 "wait 6\n"
                                 "scene\n"
                                 "expect scene: KaiChang\n"
                                 "tapnode update/hutui_2.png\n"
                                 "wait " + wait + "\n"
                                 "expect requestResourceCallBack:\n"
                                 "scene\n"
                                 "expect scene: TuiGuangUI\n"
                                 "find update/jingpintuijian.png\n"
                                 "expect found: 512.0 550.0\n"
                                 "key back\n"
                                 "wait 1\n"
                                 "scene\n"
                                 "expect scene: KaiChang\n");
    EXPECT_EQ(run.status, 0) << run.output;

    EXPECT_EQ(readFile(home() / "app.xml"), expectedList);
    if (fault.kind != Fault::Kind::Names) {
        EXPECT_EQ(readFile(home() / "org.zigarden.ShuXingXing.png"), lastPicture) << "the last good picture stays";
    }
    expectNothingOutsideHome();
    EXPECT_FALSE(fs::exists("/tmp/" + escapeName + ".png"));
    for (const std::string& file : filesUnder(home())) {
        EXPECT_EQ(file.find('/'), std::string::npos) << "only plain files in the writable directory: " << file;
        EXPECT_LE(file.size(), 128u);
    }
    if (fault.kind == Fault::Kind::Names) {
        // Each hostile name was reduced to its base name inside the writable directory.
        EXPECT_TRUE(fs::exists(home() / (escapeName + ".png")));
        EXPECT_TRUE(fs::exists(home() / "moudle0.png"));
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, PromoFaultTest, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

}  // namespace
