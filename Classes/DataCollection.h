// DataCollection: the page-visit and lifecycle hooks of the game.
//
// Every scene change reports the page it leaves and the page it enters (the decimal text of the
// SceneType); the application reports going to the background and coming back. The hooks only log
// (page changes) or do nothing: no analytics service is contacted, nothing is sent anywhere.
// All static, no state. Depends on: engine/base/Log.h.
#pragma once

#include <string>

class DataCollection {
public:
    DataCollection() = delete;

    // The application key and channel of the published app; kept by nobody, since nothing is sent.
    static void init(const std::string& appKey, const std::string& channel);
    static void enterBackground();
    static void enterForeground();
    static void end();

    // Logs "enterPage: NAME" / "exitPage: NAME".
    static void enterPage(const std::string& page);
    static void exitPage(const std::string& page);
};
