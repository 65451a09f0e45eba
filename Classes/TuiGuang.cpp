// The promotion service: the app list and its files, the picture chain, the loading overlay, the
// promotion button, the update test and the host bridge.
#include "Classes/TuiGuang.h"

#include <tinyxml2.h>

#include <algorithm>
#include <memory>

#include "Classes/DataCollection.h"
#include "Classes/TuiGuangUI.h"
#include "Classes/TuiGuangUpdateLayer.h"
#include "engine/actions/Actions.h"
#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Strings.h"
#include "engine/base/TaskQueue.h"
#include "engine/host/HostBridge.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/Scale9Sprite.h"


#ifndef ZG_PROMOTION_HOST
#define ZG_PROMOTION_HOST ""
#endif

namespace {

// Raw owner of the one service. Network answers and posted tasks test it before use, so one that
// arrives after destroyInstance() is dropped instead of reaching a deleted object.
TuiGuang* instance = nullptr;
// Returned by reference so that setPromotionHost() can replace the built-in value at run time; the
// function-local static is initialised on first use, whatever the order of start-up.
std::string& promotionHost() {
    static std::string host = ZG_PROMOTION_HOST;
    return host;
}

constexpr const char* kMissingMethod = "isAppExsit error";
constexpr const char* kScreenChange = "切换屏幕";
constexpr size_t kMaxSaveBytes = 64 * 1024;

// The loading overlay.
constexpr stage::Color4B kLoadingShade{0, 0, 0, 175};
constexpr float kLoadingSize = 1024.0f;
constexpr float kLoadingFontSize = 24.0f;
constexpr int kLoadingZ = 1000;

// The promotion button: a rocking box with a lid and two swinging ribbons.
constexpr const char* kButtonBox = "update/hutui_2.png";
constexpr const char* kButtonLid = "update/hutui_1.png";
constexpr const char* kButtonRibbon = "update/hutui_3.png";
constexpr stage::Vec2 kButtonAnchor{0.5f, 1.0f};
constexpr float kRockSeconds = 0.8f;
constexpr float kRockDegrees = 15.0f;
constexpr float kSwingSeconds = 0.4f;
// A ribbon's placement and its swing. The rotation is the starting angle; swingTo and swingBack
// are absolute angles, not steps, because getButton() feeds them to RotateTo.
struct Ribbon {
    stage::Vec2 anchor;
    stage::Vec2 position;
    float rotation;
    float swingTo;
    float swingBack;
};
// The first ribbon goes 34, 93, 34 degrees, a cycle of 0.8 s. The second starts at 270, goes to
// 212 and comes back to 271, so from then on it swings between 212 and 271.
constexpr Ribbon kRibbons[] = {
    {{0.68f, 0.83f}, {37.35f, 37.71f}, 34.0f, 93.0f, 34.0f},
    {{0.71f, 0.87f}, {53.0f, 36.0f}, 270.0f, 212.0f, 271.0f},
};
constexpr stage::Vec2 kLidPosition{47.0f, 45.0f};

std::string writablePath(const std::string& name) { return stage::FileUtils::getInstance().getWritablePath() + name; }

// Reads a file of the writable directory, at most `maxBytes`; Missing when there is none.
stage::FileUtils::TailRead readWritable(const std::string& name, size_t maxBytes, std::string& text) {
    std::vector<uint8_t> bytes;
    std::string reason;
    stage::FileUtils::TailRead result = stage::FileUtils::readFileTail(writablePath(name), maxBytes, bytes, reason);
    if (result == stage::FileUtils::TailRead::Failed) stage::log("TuiGuang: cannot read %s: %s", name.c_str(), reason.c_str());
    // The text is overwritten whatever the outcome, so callers must judge by the returned result
    // and not by whether the text is empty.
    text.assign(bytes.begin(), bytes.end());
    return result;
}

// --- positional reading ---------------------------------------------------------------------------

const char* textOf(const tinyxml2::XMLElement* element) {
    // GetText() gives null for an element without text of its own. Turning that, and a null
    // element, into "" lets the callers assign the result to a std::string, which must not be
    // built from null.
    const char* text = element ? element->GetText() : nullptr;
    return text ? text : "";
}

// The n-th child element (from 1), or null.
const tinyxml2::XMLElement* childAt(const tinyxml2::XMLElement* parent, int n) {
    // A null parent gives null, so lookups can be chained without tests. With three children,
    // childAt(parent, 3) is the last one and childAt(parent, 4) is null, which the list parser
    // uses to detect incomplete entries.
    const tinyxml2::XMLElement* child = parent ? parent->FirstChildElement() : nullptr;
    for (int i = 1; child && i < n; ++i) child = child->NextSiblingElement();
    return child;
}

// A number of the colour: its leading decimal digits, kept as one byte.
uint8_t colourByte(const tinyxml2::XMLElement* element) {
    // The mask keeps the low eight bits, so values above 255 wrap instead of being clamped: 300
    // becomes 44.
    return static_cast<uint8_t>(stage::leadingInteger(textOf(element)) & 0xFF);
}

// The format must hold exactly one %d: "show%d.png" with 0 gives "show0.png". The cast matches the
// size_t to the int that %d reads, and snprintf cuts a name off at 63 characters.
std::string numbered(const char* format, size_t n) {
    char name[64];
    std::snprintf(name, sizeof name, format, static_cast<int>(n));
    return name;
}

// One part of a dotted version: its leading digits without leading zeros ("007" -> "7", "x" -> "").
std::string_view versionNumber(std::string_view part) {
    // Returns a view into the caller's string, so that string must outlive the result. "010b" is
    // cut to "010" and then to "10"; a plain "0" ends up empty and so equals a part that is not
    // there.
    size_t digits = 0;
    while (digits < part.size() && part[digits] >= '0' && part[digits] <= '9') ++digits;
    part = part.substr(0, digits);
    while (!part.empty() && part.front() == '0') part.remove_prefix(1);
    return part;
}

// The next dotted part of `version` from `pos` (advanced past its dot).
std::string_view nextPart(std::string_view version, size_t& pos) {
    // Past the end the position is set beyond the size, which is what lets the loop in
    // isNewerVersion() finish. An empty version goes from position 0 to 1 and yields one empty
    // part.
    if (pos >= version.size()) {
        pos = version.size() + 1;
        return {};
    }
    size_t dot = version.find('.', pos);
    if (dot == std::string_view::npos) dot = version.size();
    std::string_view part = version.substr(pos, dot - pos);
    // For "1.2" the first call returns "1" and leaves 2; the second finds no dot, takes the size 3
    // as the dot, returns "2" and leaves 4, which is past the end.
    pos = dot + 1;
    return part;
}

// Sends a request for `url` under the service's overall time-out; `tag` comes back on the answer.
void sendRequest(const std::string& url, const std::string& tag, long connectTimeoutSeconds, size_t maxBodyBytes,
                 std::function<void(const stage::HttpResponse&)> onComplete) {
    stage::HttpRequest request;
    request.url = url;
    // For pictures the tag is the file name to store under, and requestImageCallBack() reads it
    // back from the response; for the list it is just the address.
    request.tag = tag;
    request.connectTimeoutSeconds = connectTimeoutSeconds;
    request.timeoutSeconds = TuiGuang::kRequestTimeoutSeconds;
    request.maxBodyBytes = maxBodyBytes;
    request.onComplete = std::move(onComplete);
    stage::HttpClient::getInstance().send(std::move(request));
}

// Whether `body` starts as every PNG file does.
bool isPngData(const std::string& body) {
    static constexpr std::string_view kSignature{"\x89PNG\r\n\x1a\n", 8};
    // A body shorter than eight bytes gives a shorter view, which compares unequal, so an empty or
    // cut-off answer is rejected without reading past its end.
    return std::string_view(body).substr(0, kSignature.size()) == kSignature;
}

}  // namespace

// ==================================================================================================
// The singleton
// ==================================================================================================

TuiGuang* TuiGuang::getInstance() {
    if (!instance) {
        instance = new TuiGuang();
        // Restores the Wi-Fi setting before the first caller gets the service. The instance is
        // already set here, so a getInstance() call on the way would not make a second one.
        instance->loadData();
    }
    return instance;
}

void TuiGuang::forgetUILayer(const TuiGuangUI* layer) {
    // The comparison keeps a panel that goes away late from clearing the pointer to a newer one.
    // Testing the instance directly, not through getInstance(), avoids creating the service just
    // to forget a layer.
    if (instance && instance->uiLayer == layer) instance->uiLayer = nullptr;
}

void TuiGuang::destroyInstance() {
    delete instance;
    instance = nullptr;
}

TuiGuang::TuiGuang() {
    stage::HostBridge::setScreenChangeHandler([](int value) { TuiGuang::getInstance()->onScreenChange(value); });
}

// The handler calls getInstance(), so leaving it registered would let a later screen change bring
// the service back to life after destroyInstance().
TuiGuang::~TuiGuang() { stage::HostBridge::setScreenChangeHandler(nullptr); }

void TuiGuang::setPromotionHost(const std::string& host) { promotionHost() = host; }
std::string TuiGuang::getPromotionHost() { return promotionHost(); }

std::string TuiGuang::appListUrl() {
    const std::string& host = promotionHost();
    return host.empty() ? std::string() : "http://" + host + kAppListPath;
}

// ==================================================================================================
// Fetches
// ==================================================================================================

bool TuiGuang::sendListRequest(std::function<void(const stage::HttpResponse&)> onComplete) {
    // On false the callback has been dropped and will never run, so the caller has to carry on by
    // itself with the stored or packaged list.
    std::string url = appListUrl();
    if (url.empty()) return false;
    sendRequest(url, url, kListConnectTimeoutSeconds, kMaxListBytes, std::move(onComplete));
    return true;
}

// Replaces the stored list only after the status, the XML parse and the root element have been
// checked. Both callers ignore the result, because loadAppData() afterwards reads whichever list
// is on disk.
bool TuiGuang::storeAppList(const stage::HttpResponse& response) {
    if (!response.succeeded || response.status != 200) {
        stage::log("TuiGuang: no app list (status %ld%s%s)", response.status, response.error.empty() ? "" : ", ",
                   response.error.c_str());
        return false;
    }
    // A 200 answer that is not an XML document at all is not a list: the last good one stays.
    tinyxml2::XMLDocument document;
    // The explicit size means the parse does not depend on a terminating NUL. The second test is
    // needed because a document holding just a comment can parse without error and still have no
    // element.
    if (document.Parse(response.body.data(), response.body.size()) != tinyxml2::XML_SUCCESS ||
        !document.FirstChildElement()) {
        stage::log("TuiGuang: the app list answer is not an XML document; kept the last one");
        return false;
    }
    if (!stage::FileUtils::writeStringAtomically(writablePath(kAppListFile), response.body)) return false;
    llog(response.body);
    return true;
}

// The start-up fetch, made once in the life of this instance. The flag says whose fetch is
// current: 0 for this one, 1 for the panel's. It is set to 0 even when the call returns early.
void TuiGuang::requestAppData() {
    flag = 0;
    if (!first) return;
    first = false;
    auto answer = [](const stage::HttpResponse& response) {
        if (instance) instance->requestAppDataCallBack(response);
    };
    if (!sendListRequest(answer)) {
        // No promotion host: the stored (or packaged) list stands in for the answer, a frame later,
        // when the scene that asked is running.
        stage::mainThreadTasks().post([] {
            if (instance) instance->requestAppDataCallBack(stage::HttpResponse{});
        });
    }
}

void TuiGuang::requestAppDataCallBack(const stage::HttpResponse& response) {
    if (flag != 0) return;  // the panel's own fetch has started: it reads the list itself
    // The order matters: storing comes first so that loadAppData() reads the new list, and
    // checkUpdate() then compares against the data just loaded. If storing fails, the last stored
    // or packaged list is used.
    storeAppList(response);
    loadAppData();
    checkUpdate();
}

// Starts the panel's chain: fetch the list, load it, which fills the download queue, fetch the
// queued pictures one after another, then take the overlay away and show the panel. Clearing
// cancel first undoes a back key pressed during an earlier fetch.
void TuiGuang::requestResourceData() {
    flag = 1;
    cancel = false;
    loading(true);
    // The number is raised before it is captured. If the panel is opened twice, the answers to the
    // first opening carry 1 while panelFetch_ is 2, so they are ignored.
    uint32_t fetch = ++panelFetch_;
    auto answer = [fetch](const stage::HttpResponse& response) {
        // An answer to an earlier opening of the panel is not this opening's.
        if (instance && instance->panelFetch_ == fetch) instance->requestResourceDataCallBack(response);
    };
    if (!sendListRequest(answer)) {
        // No promotion host: no request at all, the stored (or packaged) list and the packaged pictures.
        loadAppData();
        // loadAppData() has just refilled the queue with addresses; emptying it skips the
        // pictures, and the chain is finished directly.
        downloads.clear();
        requestResourceCallBack(0, 0);
    }
}

void TuiGuang::requestResourceDataCallBack(const stage::HttpResponse& response) {
    // The list is stored even after a cancel, so the next opening can use it; just the loading and
    // the picture requests are skipped.
    storeAppList(response);
    if (cancel) return;
    loadAppData();
    requestResource();
}

// One step of the picture chain: takes the front entry and sends it; its answer calls this method
// again until the queue is empty. A single request is out at a time, and cancel is looked at
// between two of them.
void TuiGuang::requestResource() {
    if (cancel) return;
    if (downloads.empty()) {
        requestResourceCallBack(0, 0);
        return;
    }
    // A copy, not a reference: the erase on the next line would leave a reference to the front
    // entry pointing at something else.
    AppData next = downloads.front();
    downloads.erase(downloads.begin());
    uint32_t fetch = panelFetch_;
    sendRequest(next.url, next.icon, kPictureConnectTimeoutSeconds, kMaxPictureBytes,
                [fetch](const stage::HttpResponse& response) {
                    if (instance && instance->panelFetch_ == fetch) instance->requestImageCallBack(response);
                });
}

void TuiGuang::requestImageCallBack(const stage::HttpResponse& response) {
    if (response.succeeded && response.status == 200) {
        // The tag comes from the downloaded list, where an icon is named after the package text,
        // so it is reduced to a bare file name before it is joined to the writable directory.
        std::string name = safeFileName(response.tag);
        if (name.empty()) {
            stage::log("TuiGuang: refused the picture name \"%s\"", response.tag.c_str());
        } else if (!isPngData(response.body)) {
            // A 200 answer that is no picture (a Wi-Fi sign-in page, an error text) would replace the
            // last good picture with something nothing can show: the last one stays.
            stage::log("TuiGuang: the answer for %s is not a PNG picture; kept the last one", name.c_str());
        } else if (stage::FileUtils::writeDataAtomically(writablePath(name), response.body.data(), response.body.size())) {
            stage::log("requestImageCallBack:%s", name.c_str());
        }
    } else {
        stage::log("TuiGuang: picture %s failed (status %ld%s%s)", response.tag.c_str(), response.status,
                   response.error.empty() ? "" : ", ", response.error.c_str());
    }
    // Reached after a stored, a refused and a failed picture alike, so one bad entry cannot stop
    // the chain and leave the loading overlay up.
    requestResource();
}

// The end of the panel's chain; the calls in this class pass 0 and so go through. The overlay goes
// first, then the panel is shown, unless it has been closed or forgotten meanwhile.
void TuiGuang::requestResourceCallBack(int a, int /*b*/) {
    if (a > 1) return;
    llog("requestResourceCallBack:");
    loading(false);
    if (uiLayer) uiLayer->show();
}

// ==================================================================================================
// Files
// ==================================================================================================

void TuiGuang::loadAppData() {
    // Prefers the downloaded copy; a missing or unreadable one makes the packaged list step in.
    // The parse result is not looked at: with text that does not parse, the banners, modules and
    // downloads are simply left empty.
    std::string text;
    if (readWritable(kAppListFile, kMaxListBytes, text) != stage::FileUtils::TailRead::Read) {
        text = stage::FileUtils::getInstance().getStringFromFile(kPackagedAppList);
    }
    parseAppList(text, data, downloads);
    logData();
}

void TuiGuang::loadData() {
    std::string text;
    // Without a readable file, or with one that does not parse, onlyWifiEnable keeps the value it
    // already has.
    if (readWritable(kSaveFile, kMaxSaveBytes, text) != stage::FileUtils::TailRead::Read) return;
    if (std::optional<bool> onlyWifi = parseSaveData(text)) onlyWifiEnable = *onlyWifi;
}

void TuiGuang::saveData() { stage::FileUtils::writeStringAtomically(writablePath(kSaveFile), saveDataText(onlyWifiEnable)); }

void TuiGuang::logData() const {
    stage::log("title:%s", data.title.c_str());
    for (const ShowData& show : data.shows) stage::log("show.image:%s", show.image.c_str());
    for (const ModuleData& module : data.modules) {
        stage::log("module.image:%s", module.image.c_str());
        for (const AppData& app : module.apps) {
            stage::log("app.name:%s", app.name.c_str());
            stage::log("app.package:%s", app.package.c_str());
            stage::log("app.version:%s", app.version.c_str());
            stage::log("app.icon:%s", app.icon.c_str());
            stage::log("app.url:%s", app.url.c_str());
            stage::log("app.appleid:%s", app.appleid.c_str());
            stage::log("app.schemes:%s", app.schemes.c_str());
        }
    }
}

// Reads by position, not by element name: the first top-level element is the colour, the second
// the banners, the third the modules. The lists are emptied before parsing, so false means empty
// lists; the colour keeps its old value unless four new numbers are there.
bool TuiGuang::parseAppList(const std::string& text, TuiGuangData& data, std::vector<AppData>& downloads) {
    data.shows.clear();
    data.modules.clear();
    downloads.clear();
    tinyxml2::XMLDocument document;
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return false;

    const tinyxml2::XMLElement* colour = document.FirstChildElement();
    if (!colour) return false;
    // All four or none: a fourth child proves that the first three exist, so a short entry cannot
    // mix old and new channels. The order in the file is alpha, red, green, blue.
    if (childAt(colour, 4)) {
        data.color.a = colourByte(childAt(colour, 1));
        data.color.r = colourByte(childAt(colour, 2));
        data.color.g = colourByte(childAt(colour, 3));
        data.color.b = colourByte(childAt(colour, 4));
    }

    // Banners: 1 skipped, 2 imageUrl, 3 imageUrl2, 4 package. A banner without its fourth child ends
    // the reading of banners.
    const tinyxml2::XMLElement* banners = colour->NextSiblingElement();
    for (const tinyxml2::XMLElement* banner = banners ? banners->FirstChildElement() : nullptr; banner;
         banner = banner->NextSiblingElement()) {
        const tinyxml2::XMLElement* package = childAt(banner, 4);
        if (!package) break;
        ShowData show;
        // The size before the push is the banner's index, so names start at 0: the first banner
        // gets "show0.png" and "show0_2.png".
        show.image = numbered("show%d.png", data.shows.size());
        show.image2 = numbered("show%d_2.png", data.shows.size());
        show.imageUrl = textOf(childAt(banner, 2));
        show.imageUrl2 = textOf(childAt(banner, 3));
        show.package = textOf(package);
        data.shows.push_back(std::move(show));
    }

    // Modules: 1, 2 skipped, 3 the title picture's address, 4 the apps. An app: 1 skipped, 2 name,
    // 3 skipped, 4 url, 5 version, 6 package, 7 appleid, 8 schemes (the last two may be missing or
    // empty). A module or app without its needed children ends the reading there.
    const tinyxml2::XMLElement* modules = banners ? banners->NextSiblingElement() : nullptr;
    // Carries the inner loop's stop out to the module loop. If the third app of a module lacks its
    // package, the module is still added with its first two apps, and no later module is read.
    bool complete = true;
    for (const tinyxml2::XMLElement* module = modules ? modules->FirstChildElement() : nullptr; module && complete;
         module = module->NextSiblingElement()) {
        const tinyxml2::XMLElement* apps = childAt(module, 4);
        if (!apps) break;
        ModuleData entry;
        entry.image = numbered("moudle%d.png", data.modules.size());
        // In a download entry only the fourth field, the file name to store under, and the fifth,
        // the address, are filled; requestResource() needs no others.
        downloads.push_back(AppData{"", "", "", entry.image, textOf(childAt(module, 3)), "", ""});
        for (const tinyxml2::XMLElement* element = apps->FirstChildElement(); element;
             element = element->NextSiblingElement()) {
            const tinyxml2::XMLElement* package = childAt(element, 6);
            if (!package) {
                complete = false;
                break;
            }
            AppData app;
            app.name = textOf(childAt(element, 2));
            app.url = textOf(childAt(element, 4));
            app.version = textOf(childAt(element, 5));
            app.package = textOf(package);
            app.appleid = textOf(childAt(element, 7));
            app.schemes = textOf(childAt(element, 8));
            // The icon's file name is built from the package, and the picture is fetched from the
            // app's url. An app listed in two modules is queued twice under the same name, and a
            // later good answer replaces the earlier file.
            app.icon = app.package + ".png";
            downloads.push_back(AppData{"", "", "", app.icon, app.url, "", ""});
            entry.apps.push_back(std::move(app));
        }
        data.modules.push_back(std::move(entry));
    }
    // Banner pictures are queued last, after each module's title picture and its icons. One module
    // with two apps and one banner make five requests: one title, two icons and two banner
    // pictures.
    for (const ShowData& show : data.shows) {
        downloads.push_back(AppData{"", "", "", show.image, show.imageUrl, "", ""});
        downloads.push_back(AppData{"", "", "", show.image2, show.imageUrl2, "", ""});
    }
    return true;
}

// No value means the text could not be read, so loadData() changes nothing. A readable element
// without the attribute, or with a value other than exactly "true", counts as false.
std::optional<bool> TuiGuang::parseSaveData(const std::string& text) {
    tinyxml2::XMLDocument document;
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return std::nullopt;
    const tinyxml2::XMLElement* element = document.FirstChildElement();
    if (!element) return std::nullopt;
    const char* onlyWifi = element->Attribute("onlyWifi");
    return onlyWifi && std::string_view(onlyWifi) == "true";
}

std::string TuiGuang::saveDataText(bool onlyWifi) {
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* element = document.NewElement("data");
    element->SetAttribute("onlyWifi", onlyWifi ? "true" : "false");
    // The element must be linked into the document to be printed; the document owns its memory
    // either way. The returned string copies the printer's buffer, which ends with this function.
    document.InsertEndChild(element);
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    return printer.CStr();
}

bool TuiGuang::isNewerVersion(const std::string& listed, const std::string& own) {
    size_t a = 0;
    size_t b = 0;
    // Runs until both versions are used up, the shorter one supplying empty parts. "1.10" against
    // "1.9": the first parts are equal, then "10" is longer than "9", so it is newer. "1.0"
    // against "1" compares equal throughout and gives false.
    while (a <= listed.size() || b <= own.size()) {
        std::string_view x = versionNumber(nextPart(listed, a));
        std::string_view y = versionNumber(nextPart(own, b));
        // Without leading zeros, a longer number is the larger one; equal lengths compare digit-wise.
        if (x.size() != y.size()) return x.size() > y.size();
        if (x != y) return x > y;
    }
    return false;
}

// Returns the bare name, or an empty string when it is refused, which callers must test. The
// backslash is cut as well on every platform, so "icons\a.png" becomes "a.png"; the checks come
// afterwards because they have to judge the final name.
std::string TuiGuang::safeFileName(const std::string& name) {
    std::string base = stage::baseNameOf(name);
    size_t backslash = base.find_last_of('\\');
    if (backslash != std::string::npos) base = base.substr(backslash + 1);
    if (base.empty() || base.size() > kMaxFileNameBytes || base == "." || base == "..") return {};
    // The byte must be unsigned: where char is signed, the bytes of a UTF-8 name from 0x80 up
    // would be negative, fall below 0x20 and be refused.
    for (unsigned char c : base) {
        if (c < 0x20 || c == 0x7F) return {};  // NUL and the other control characters
    }
    return base;
}

std::string TuiGuang::downloadedPath(const std::string& name) {
    std::string safe = safeFileName(name);
    if (safe.empty()) return {};
    std::string path = writablePath(safe);
    // One byte is asked for, since the outcome of the read is what counts and not the content. An
    // empty return means there is no downloaded picture of that name.
    std::vector<uint8_t> probe;
    std::string reason;
    // Only a regular file counts (a directory or a link of that name is not a downloaded picture).
    if (stage::FileUtils::readFileTail(path, 1, probe, reason) != stage::FileUtils::TailRead::Read) return {};
    return path;
}

// ==================================================================================================
// The update test and the screens over the running scene
// ==================================================================================================

void TuiGuang::checkUpdate() {
    if (!showUpdate) return;
    std::string package = getPackage();
    std::string version = getVersion();
    if (package.empty()) return;  // the host does not say who we are: nothing to compare
    for (const ModuleData& module : data.modules) {
        for (const AppData& app : module.apps) {
            if (app.package != package) continue;
            // The first entry with our package decides, newer or not; later duplicates are not
            // looked at. If the host gives no version, it compares as all zeros, so any listed
            // version with a non-zero part counts as newer.
            if (isNewerVersion(app.version, version)) showUpdateLayer(app);
            return;
        }
    }
}

void TuiGuang::showUpdateLayer(const AppData& app) {
    // The prompt goes on the scene running when the answer arrives, which need not be the one that
    // asked. With no running scene it is dropped.
    stage::Scene* scene = stage::Director::getInstance()->getRunningScene();
    if (!scene) return;
    if (stage::RefPtr<TuiGuangUpdateLayer> prompt = TuiGuangUpdateLayer::create(app)) scene->addChild(prompt, kUpdateLayerZ);
}

stage::RefPtr<stage::ControlButton> TuiGuang::getButton() {
    // The box picture is required and its absence gives null, which the caller must check; the lid
    // and the ribbons are decoration and are left out one by one when their pictures are missing.
    stage::RefPtr<stage::Scale9Sprite> box = stage::Scale9Sprite::create(kButtonBox);
    if (!box) return nullptr;
    stage::RefPtr<stage::ControlButton> button = stage::ControlButton::create(box);
    if (!button) return nullptr;
    for (stage::ControlButton::State state : {stage::ControlButton::State::HIGHLIGHTED, stage::ControlButton::State::DISABLED}) {
        button->setBackgroundSpriteForState(stage::Scale9Sprite::create(kButtonBox), state);
    }
    button->setAnchorPoint(kButtonAnchor);
    // The steps add up to zero: 0, -15, 0, 15, 0 degrees in 3.2 s. Since RotateBy is relative, a
    // sum other than zero would make the button drift further with every round.
    button->runAction(stage::RepeatForever::create(stage::Sequence::create(
        stage::RotateBy::create(kRockSeconds, -kRockDegrees), stage::RotateBy::create(kRockSeconds, kRockDegrees),
        stage::RotateBy::create(kRockSeconds, kRockDegrees), stage::RotateBy::create(kRockSeconds, -kRockDegrees))));

    if (stage::RefPtr<stage::Sprite> lid = stage::Sprite::create(kButtonLid)) {
        lid->setPosition(kLidPosition);
        button->addChild(lid, 2);
    }
    for (const Ribbon& ribbon : kRibbons) {
        stage::RefPtr<stage::Sprite> sprite = stage::Sprite::create(kButtonRibbon);
        if (!sprite) continue;
        sprite->setAnchorPoint(ribbon.anchor);
        sprite->setPosition(ribbon.position);
        sprite->setRotation(ribbon.rotation);
        sprite->runAction(stage::RepeatForever::create(stage::Sequence::create(
            stage::RotateTo::create(kSwingSeconds, ribbon.swingTo), stage::RotateTo::create(kSwingSeconds, ribbon.swingBack))));
        button->addChild(sprite, 1);
    }

    button->addTargetWithActionForControlEvents(
        [](stage::Ref*, stage::ControlButton::EventType) {
            // The scene is already being left in this frame (another finger tapped the opening scene's
            // disc): a panel pushed over it now would bring it back after its way out had been taken.
            if (stage::Director::getInstance()->getNextScene()) return;
            // getLayer() also records the panel as the current one, so the fetch can find it when
            // its pictures are done.
            stage::RefPtr<TuiGuangUI> layer = TuiGuang::getInstance()->getLayer(true);
            if (!layer) return;
            stage::RefPtr<stage::Scene> scene = stage::Scene::create();
            scene->addChild(layer);
            stage::Director::getInstance()->pushScene(scene);
        },
        stage::ControlButton::EventType::TOUCH_UP_INSIDE);
    return button;
}

stage::RefPtr<TuiGuangUI> TuiGuang::getLayer(bool request) {
    stage::RefPtr<TuiGuangUI> layer = TuiGuangUI::create(data, request);
    // A borrowed pointer; the caller's reference and then the scene keep the panel alive. It has
    // to be cleared when the panel goes, as forgetUILayer() and onKeyRelease() do, or the end of a
    // fetch would call show() on a dead layer.
    uiLayer = layer.get();
    return layer;
}

void TuiGuang::loading(bool show) {
    if (!show) {
        if (loadingNode) loadingNode->removeFromParent();
        loadingNode = nullptr;
        return;
    }
    stage::Director* director = stage::Director::getInstance();
    stage::Scene* scene = director->getRunningScene();
    // Asking again over the same scene changes nothing, so repeated calls do not stack overlays
    // and darken the screen further.
    if (loadingNode && loadingNode->getParent() == scene) return;
    // An overlay left on a panel that was closed while it loaded does not cover this one.
    if (loadingNode) loadingNode->removeFromParent();
    loadingNode = nullptr;
    if (!scene) return;
    stage::RefPtr<stage::Node> overlay = stage::Node::create();
    if (stage::RefPtr<stage::LayerColor> shade = stage::LayerColor::create(kLoadingShade, kLoadingSize, kLoadingSize)) {
        shade->setPosition(stage::Vec2::ZERO);
        overlay->addChild(shade);
    }
    if (stage::RefPtr<stage::Label> text = stage::Label::createWithSystemFont(kLoadingText, "", kLoadingFontSize)) {
        stage::Size visible = director->getVisibleSize();
        text->setPosition(stage::Vec2(visible.width / 2, visible.height / 2));
        overlay->addChild(text);
    }
    scene->addChild(overlay, kLoadingZ);
    // Besides keeping the overlay for its removal, this is the state onKeyRelease() reads: while
    // it is set, the back key cancels the loading instead of closing the panel.
    loadingNode = overlay;
}

// Works in two stages: the first press during loading removes the overlay and stops the chain,
// leaving the panel open; the next one closes it. A picture already under way when cancel is set
// is still stored, but no further one is requested.
void TuiGuang::onKeyRelease() {
    if (loadingNode) {
        loading(false);
        cancel = true;
        return;
    }
    stage::Director* director = stage::Director::getInstance();
    // The panel is already closing in this frame (a second press before the scene change): popping
    // again would take the scene below with it and end the game.
    if (director->getNextScene()) return;
    DataCollection::exitPage(kPanelPage);
    director->popScene();
    // Cleared here so that nothing later calls show() on the panel that has just been popped.
    uiLayer = nullptr;
}

void TuiGuang::onScreenChange(int /*value*/) { llog(kScreenChange); }

// ==================================================================================================
// Host bridge
// ==================================================================================================

void TuiGuang::openApp(const std::string& package) {
    stage::log("openApp:%s", package.c_str());
    if (!stage::HostBridge::current()->openApp(package)) llog(kMissingMethod);
}

void TuiGuang::openUrl(const std::string& text) {
    llog("openUrl isExist");
    stage::log("openUrl:%s", text.c_str());
    if (!stage::HostBridge::current()->openUrl(text)) llog(kMissingMethod);
}

// Tells whether network use is allowed rather than whether Wi-Fi is on. An answer of "true" always
// allows it; otherwise, including when the host gives no answer, it is allowed unless the user's
// only-Wi-Fi setting is on.
bool TuiGuang::isWifiConnected() {
    std::optional<std::string> answer = stage::HostBridge::current()->isWifiConnected();
    if (!answer) llog(kMissingMethod);
    if (answer && *answer == "true") return true;
    return !onlyWifiEnable;
}

// An empty result can mean that the host gave no answer or that it answered with an empty text;
// only the log tells the two apart.
std::string TuiGuang::isAppExist(const std::string& package) {
    std::optional<std::string> answer = stage::HostBridge::current()->isAppExist(package);
    if (!answer) {
        llog(kMissingMethod);
        return {};
    }
    stage::log("isAppExist:%s", answer->c_str());
    return *answer;
}

std::string TuiGuang::getPackage() {
    std::optional<std::string> answer = stage::HostBridge::current()->getPackage();
    if (!answer) llog(kMissingMethod);
    return answer.value_or("");
}

std::string TuiGuang::getVersion() {
    std::optional<std::string> answer = stage::HostBridge::current()->getVersion();
    if (!answer) llog(kMissingMethod);
    return answer.value_or("");
}

// The text goes through "%s" because it may be downloaded content, such as the whole app list,
// whose percent signs must not be read as format directives.
void TuiGuang::llog(const std::string& text) { stage::log("%s", text.c_str()); }
