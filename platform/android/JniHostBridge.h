// JniHostBridge: the host bridge of the phone, over JNI to static methods of the host activity class.
//
// The methods, looked up by name and signature on every call (a host may lack any of them):
//   "openApp"          "(Ljava/lang/String;)V"
//   "openUrl"          "(Ljava/lang/String;)V"
//   "isWifiConnected"  "()Ljava/lang/String;"
//   "isAppExist"       "(Ljava/lang/String;)Ljava/lang/String;"
//   "getPackage"       "()Ljava/lang/String;"
//   "getVersion"       "()Ljava/lang/String;"
// A method that is missing (NoSuchMethodError) or throws leaves no exception pending: the error is
// cleared and the call answers std::nullopt (false for the two actions); a method that throws is
// also logged. A null String answer is "". Strings cross as UTF-16 both ways (the game's UTF-8 is
// converted; bytes that are not UTF-8 become U+FFFD), so no text can upset the JVM's own encoding.
// Every local reference a call makes is released before it returns, so calls from a native loop
// that never returns to Java do not pile them up.
//
// The class is found once, in the constructor, on the thread that creates the bridge (on the phone
// the thread that loads the library, whose class loader knows the app's classes), and kept as a
// global reference; the constructor also registers the native method "onScreenChange" "(I)V" of
// the class (static or not), which forwards to HostBridge::screenChanged. A class that cannot be
// found gives a bridge that lacks every method. Calls may come from any thread: one not attached
// to the JVM is attached for the call and detached after.
#pragma once

#include <jni.h>

#include <optional>
#include <string>

#include "engine/host/HostBridge.h"

namespace stage {

class JniHostBridge : public HostBridge {
public:
    // className in JNI form, e.g. "org/zigarden/ZiGarden/AppActivity".
    JniHostBridge(JNIEnv* env, std::string className);
    ~JniHostBridge() override;
    JniHostBridge(const JniHostBridge&) = delete;
    JniHostBridge& operator=(const JniHostBridge&) = delete;

    bool openApp(const std::string& package) override;
    bool openUrl(const std::string& text) override;
    std::optional<std::string> isWifiConnected() override;
    std::optional<std::string> isAppExist(const std::string& package) override;
    std::optional<std::string> getPackage() override;
    std::optional<std::string> getVersion() override;

    // Whether the class was found, and whether its native onScreenChange was registered.
    bool hasClass() const { return class_ != nullptr; }
    bool screenChangeRegistered() const { return nativeRegistered_; }

private:
    bool callVoid(const char* method, const std::string& argument);
    std::optional<std::string> callString(const char* method, const char* signature, const std::string* argument);

    JavaVM* vm_ = nullptr;
    std::string className_;
    jclass class_ = nullptr;  // a global reference
    bool nativeRegistered_ = false;
};

// UTF-8 to UTF-16 and back as the bridge converts (malformed UTF-8 and lone surrogates become U+FFFD).
std::u16string utf8ToUtf16(const std::string& text);
std::string utf16ToUtf8(const std::u16string& text);

}  // namespace stage
