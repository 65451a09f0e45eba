// TuiGuang: the promotion service, a small store front for the maker's other apps.
//
// It fetches the list of promoted apps from the promotion host (a build setting, ZG_PROMOTION_HOST, or
// setPromotionHost() for a run; empty means no request is ever sent), keeps the last good answer as
// "app.xml" in the writable directory, reads it by position into modules, apps and banners, downloads
// the panel's pictures one at a time, keeps the "downloads only over Wi-Fi" switch in "save.xml",
// asks the host bridge (open an app or a link, Wi-Fi, installed apps, own package and version), and
// offers the update prompt when the list names a newer version of this game.
//
// Everything runs on the main thread: the HTTP client delivers its completions there.
//
// What comes from the network is never trusted with the file system: a picture's file name is reduced
// to a safe base name (safeFileName) and written only into the writable directory; every file is
// replaced atomically; a body cut short or over its cap never reaches the disk (the client's
// maxBodyBytes); every request has an overall time-out. Versions are compared number by number.
//
// Not here: the panel (TuiGuangUI and its panels), the update prompt's own layer (TuiGuangUpdateLayer).
// Depends on: engine/net (HttpClient), engine/host (HostBridge), engine/assets (FileUtils), engine/ui
// (ControlButton), engine/scene, TinyXML-2, DataCollection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace stage {
class ControlButton;
class Node;
struct HttpResponse;
}  // namespace stage

class TuiGuangUI;

// One promoted app, or one picture to download (then `icon` is the file name and `url` its address).
struct AppData {
    std::string name;
    std::string version;
    std::string package;
    std::string icon;  // file name of its picture: package + ".png"
    std::string url;
    std::string appleid;
    std::string schemes;
};

// One group of apps: its title picture ("moudle%d.png", the group's position from 0) and its apps.
struct ModuleData {
    std::string image;
    std::vector<AppData> apps;
};

// One banner; %d is the banner's position from 0.
struct ShowData {
    std::string image;      // "show%d.png", the landscape banner
    std::string image2;     // "show%d_2.png", the portrait banner
    std::string package;    // the app it advertises
    std::string imageUrl2;  // address of image2
    std::string imageUrl;   // address of image
};

// What the panels receive, by copy.
struct TuiGuangData {
    std::string title;
    stage::Color4B color{0, 0, 0, 0};  // the panel colour from the app list
    std::vector<ShowData> shows;
    std::vector<ModuleData> modules;
};

class TuiGuang final {
public:
    // --- settings and file names ----------------------------------------------------------------
    static constexpr const char* kAppListFile = "app.xml";
    static constexpr const char* kPackagedAppList = "update/app.xml";
    static constexpr const char* kSaveFile = "save.xml";
    static constexpr const char* kAppListPath = "/api/qlbapi/getapplist?type=xml";
    static constexpr long kListConnectTimeoutSeconds = 1;
    static constexpr long kPictureConnectTimeoutSeconds = 3;
    static constexpr long kRequestTimeoutSeconds = 10;           // the whole request
    static constexpr size_t kMaxListBytes = size_t{1} << 20;     // 1 MiB
    static constexpr size_t kMaxPictureBytes = size_t{4} << 20;  // 4 MiB
    static constexpr size_t kMaxFileNameBytes = 128;
    static constexpr int kUpdateLayerZ = 2;
    static constexpr const char* kLoadingText = "正在加载请稍后......";
    static constexpr const char* kPanelPage = "tuiguang";

    static TuiGuang* getInstance();
    // Tests only: drops the singleton; the next getInstance() starts from the initial values again.
    static void destroyInstance();
    // A panel layer going away: the service stops pointing at it (when it still does). Creates no
    // service where there is none.
    static void forgetUILayer(const TuiGuangUI* layer);

    // The promotion host as "HOST[:PORT]"; empty: no request is sent, the packaged list is used.
    // Starts as the build setting ZG_PROMOTION_HOST.
    static void setPromotionHost(const std::string& host);
    static std::string getPromotionHost();

    // --- properties, in the class's slot order ----------------------------------------------------
    virtual int32_t getFlag() const { return flag; }
    virtual void setFlag(int32_t value) { flag = value; }
    virtual bool getCancel() const { return cancel; }
    virtual void setCancel(bool value) { cancel = value; }
    virtual bool getFirst() const { return first; }
    virtual void setFirst(bool value) { first = value; }
    virtual TuiGuangUI* getUILayer() const { return uiLayer; }
    virtual void setUILayer(TuiGuangUI* layer) { uiLayer = layer; }
    virtual bool getOnlyWifiEnable() const { return onlyWifiEnable; }
    virtual void setOnlyWifiEnable(bool value) { onlyWifiEnable = value; }
    virtual bool getMove() const { return move; }
    virtual void setMove(bool value) { move = value; }
    virtual bool getShowUpdate() const { return showUpdate; }
    virtual void setShowUpdate(bool value) { showUpdate = value; }

    // --- service operations -----------------------------------------------------------------------
    // The background fetch, sent at most once per process (`first`).
    void requestAppData();
    void requestAppDataCallBack(const stage::HttpResponse& response);
    // The panel's fetch, then every picture download in list order.
    void requestResourceData();
    void requestResourceDataCallBack(const stage::HttpResponse& response);
    // The picture chain: the next entry of `downloads`, or the end of the chain.
    void requestResource();
    void requestImageCallBack(const stage::HttpResponse& response);
    // The chain's end: removes the loading overlay and shows the panel's content. Nothing when a > 1.
    void requestResourceCallBack(int a, int b);

    // Reads "app.xml" from the writable directory, else the packaged "update/app.xml".
    void loadAppData();
    // Reads the Wi-Fi switch from "save.xml" (a missing file keeps the current value).
    void loadData();
    // Writes the Wi-Fi switch to "save.xml".
    void saveData();

    // Shows the update prompt when the list names a newer version of this game (while showUpdate).
    void checkUpdate();
    // Adds TuiGuangUpdateLayer for `app` to the running scene at z-order 2.
    void showUpdateLayer(const AppData& app);

    // The rocking promotion button for the opening scene; a click pushes the panel's scene.
    stage::RefPtr<stage::ControlButton> getButton();
    // Creates the panel layer on a copy of the data, keeps it in uiLayer and returns it.
    stage::RefPtr<TuiGuangUI> getLayer(bool request);

    // Shows (if none is shown) or removes the loading overlay on the running scene.
    void loading(bool show);
    bool isLoading() const { return loadingNode != nullptr; }
    // The panel's back key: cancels the loading while it is shown, else closes the panel.
    void onKeyRelease();
    // The host reports a screen change; only logged.
    void onScreenChange(int value);

    // --- host bridge --------------------------------------------------------------------------------
    void openApp(const std::string& package);
    void openUrl(const std::string& text);
    bool isWifiConnected();
    std::string isAppExist(const std::string& package);
    std::string getPackage();
    std::string getVersion();

    // Writes `text` to the engine's log.
    static void llog(const std::string& text);

    // --- the parsed list --------------------------------------------------------------------------
    const TuiGuangData& getData() const { return data; }
    const std::vector<AppData>& getDownloads() const { return downloads; }

    // --- the pure pieces (unit tests and fuzz targets use them directly) ------------------------
    // Reads an app list document by position into `data` (shows and modules cleared first; title and
    // colour kept unless the list sets the colour) and `downloads` (cleared first, then filled in
    // download order). A malformed document leaves what was read before the fault; false when the
    // text does not parse at all.
    static bool parseAppList(const std::string& text, TuiGuangData& data, std::vector<AppData>& downloads);
    // The "onlyWifi" switch of a save.xml text: true exactly when the first element's attribute is
    // "true"; std::nullopt when the text does not parse or has no element (the switch then stays).
    static std::optional<bool> parseSaveData(const std::string& text);
    // The save.xml text for the switch, in the XML writer's default formatting.
    static std::string saveDataText(bool onlyWifi);
    // True when dotted version `listed` is newer than `own`, compared number by number (1.10 > 1.9,
    // 1.9.1 > 1.9, equal is not newer; a missing part counts as 0, a part's leading digits count).
    static bool isNewerVersion(const std::string& listed, const std::string& own);
    // `name` as a base name safe to create in the writable directory, or "" when it cannot be one:
    // empty, over kMaxFileNameBytes, holding '/', '\\' or NUL or a control character, or "." / "..".
    static std::string safeFileName(const std::string& name);
    // The full path of the downloaded picture `name` in the writable directory, or "" when its safe
    // name is empty or no such file was downloaded (the caller then takes the resource under "update/").
    static std::string downloadedPath(const std::string& name);

    TuiGuang(const TuiGuang&) = delete;
    TuiGuang& operator=(const TuiGuang&) = delete;

private:
    TuiGuang();
    ~TuiGuang();

    // The list address for the promotion host, or "" when no host is set.
    static std::string appListUrl();
    // Sends a list request; false when there is no host (the completion is then never called).
    static bool sendListRequest(std::function<void(const stage::HttpResponse&)> onComplete);
    // Replaces "app.xml" with a 200 answer's body; false when the answer is not one.
    bool storeAppList(const stage::HttpResponse& response);
    // Writes the parsed list to the log.
    void logData() const;

    int32_t flag = 0;                 // 1 once the panel's own fetch has started
    bool cancel = false;              // the panel's loading was cancelled with the back key
    bool first = true;                // the background fetch has not been sent yet
    TuiGuangUI* uiLayer = nullptr;    // the panel on screen (owned by its scene)
    bool onlyWifiEnable = true;       // downloads only over Wi-Fi; kept in "save.xml"
    bool move = false;                // the panel's current touch has moved more than 10 points
    bool showUpdate = true;           // the update prompt may still be shown
    stage::RefPtr<stage::Node> loadingNode;  // the loading overlay while it is shown
    TuiGuangData data;
    std::vector<AppData> downloads;   // pictures still to download: icon = file name, url = address
    // Counts the panel's fetches, so that the answer of a fetch that a later opening replaced is
    // recognised and dropped.
    uint32_t panelFetch_ = 0;
};
