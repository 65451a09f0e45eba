/*
 * Calls static Java methods from C++ and turns their strings and failures into plain C++ results.
 * The constructor keeps the JVM pointer and a global class reference, and later calls rest on
 * these two. openApp, getVersion and their siblings only name a Java method and pass it to
 * callVoid or callString, which borrow an environment through ThreadEnv, look the method up,
 * convert the argument, make the call and clear a pending exception. Text goes through utf8ToUtf16
 * on the way out and utf16ToUtf8 on the way back.
 */
#include "platform/android/JniHostBridge.h"

#include <utility>

#include "engine/base/Log.h"

namespace stage {

// ---------------------------------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------------------------------
std::u16string utf8ToUtf16(const std::string& text) {
    std::u16string out;
    // One unit per byte is enough room: a four-byte sequence gives two units, any other gives one.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        auto lead = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        char32_t cp = lead;
        // The lead byte tells how many bytes follow, and its low bits start the value: E2 82 AC
        // starts at 0x2, then grows to 0x82 and 0x20AC.
        if (lead >= 0xC2 && lead <= 0xDF) extra = 1, cp = lead & 0x1F;
        else if (lead >= 0xE0 && lead <= 0xEF) extra = 2, cp = lead & 0x0F;
        else if (lead >= 0xF0 && lead <= 0xF4) extra = 3, cp = lead & 0x07;
        else if (lead >= 0x80) extra = 9;  // a continuation byte or a lead no UTF-8 uses
        // k counts the bytes read, lead included, and reaches extra + 1 only for a whole sequence.
        // The byte that breaks a sequence is not counted: E2 82 41 stops at k = 2, gives one
        // U+FFFD, and 41 is then decoded as "A".
        size_t k = 1;
        for (; extra != 9 && k <= extra; ++k) {
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) break;
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        // Cut short, overlong forms, surrogates and values past U+10FFFF are not UTF-8 either: one
        // U+FFFD for the bytes read.
        bool bad = extra == 9 || k <= extra || (extra == 2 && cp < 0x800) ||
                   (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF);
        if (bad) {
            out.push_back(u'\uFFFD');
            i += k;
            continue;
        }
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600 here; its upper ten bits give D83D and its lower ten DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += extra + 1;
    }
    return out;
}

std::string utf16ToUtf8(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        // A high surrogate in the last place fails the bounds test and falls to the next branch,
        // as a lone one.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            // The low half is used up; without this step the loop would meet it again as a lone
            // surrogate.
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            // U+1F600 comes out as F0 9F 98 80.
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

namespace {

// ---------------------------------------------------------------------------------------------------
// JNI helpers
// ---------------------------------------------------------------------------------------------------

// The calling thread's JNIEnv for the length of a call, attaching the thread when it is not attached.
class ThreadEnv {
public:
    // env_ stays null when there is no JVM or attaching fails, so callers test get() before use.
    explicit ThreadEnv(JavaVM* vm) : vm_(vm) {
        if (!vm_) return;
        jint status = vm_->GetEnv(reinterpret_cast<void**>(&env_), JNI_VERSION_1_6);
        if (status == JNI_EDETACHED) {
            if (vm_->AttachCurrentThread(reinterpret_cast<void**>(&env_), nullptr) == JNI_OK) attached_ = true;
            else env_ = nullptr;
        } else if (status != JNI_OK) {
            env_ = nullptr;
        }
    }
    ~ThreadEnv() {
        // Only a thread attached here is detached; one that was already attached still needs its
        // environment after the call.
        if (attached_) vm_->DetachCurrentThread();
    }
    ThreadEnv(const ThreadEnv&) = delete;
    ThreadEnv& operator=(const ThreadEnv&) = delete;
    JNIEnv* get() const { return env_; }

private:
    JavaVM* vm_;
    JNIEnv* env_ = nullptr;
    bool attached_ = false;
};

// Clears a pending exception; true when there was one.
bool clearException(JNIEnv* env) {
    // Most JNI functions must not be called while an exception is pending, so this runs before the
    // next lookup or call.
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

// NewString takes a length, so a zero character inside the text does not end it. The caller
// releases the local reference.
jstring newJavaString(JNIEnv* env, const std::string& text) {
    std::u16string wide = utf8ToUtf16(text);
    return env->NewString(reinterpret_cast<const jchar*>(wide.data()), static_cast<jsize>(wide.size()));
}

std::string fromJavaString(JNIEnv* env, jstring text) {
    if (!text) return "";
    jsize length = env->GetStringLength(text);
    std::u16string wide(static_cast<size_t>(length), u'\0');
    // The region is copied into our own buffer, so there is nothing to hand back to the JVM.
    env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(wide.data()));
    return utf16ToUtf8(wide);
}

// The second argument is the object, or the class when Java declares the method static; it is
// unused, so one function serves both.
void JNICALL nativeOnScreenChange(JNIEnv*, jobject, jint value) { HostBridge::screenChanged(static_cast<int>(value)); }

}  // namespace

// ---------------------------------------------------------------------------------------------------
// The bridge
// ---------------------------------------------------------------------------------------------------
JniHostBridge::JniHostBridge(JNIEnv* env, std::string className) : className_(std::move(className)) {
    // The JVM pointer is kept, not env, because a JNIEnv is valid only on its own thread.
    if (!env || env->GetJavaVM(&vm_) != JNI_OK) {
        vm_ = nullptr;
        log("JniHostBridge: no JVM: the host has none of the bridge's methods");
        return;
    }
    jclass local = env->FindClass(className_.c_str());
    if (clearException(env) || !local) {
        log("JniHostBridge: no class %s: the host has none of the bridge's methods", className_.c_str());
        return;
    }
    // A local reference ends with the native call and belongs to one thread; the global one lasts
    // until the destructor and works on every thread.
    class_ = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);

    const JNINativeMethod natives[] = {
        {const_cast<char*>("onScreenChange"), const_cast<char*>("(I)V"), reinterpret_cast<void*>(nativeOnScreenChange)},
    };
    nativeRegistered_ = env->RegisterNatives(class_, natives, 1) == JNI_OK;
    if (clearException(env) || !nativeRegistered_) {
        nativeRegistered_ = false;
        log("JniHostBridge: %s declares no native onScreenChange(int)", className_.c_str());
    }
}

JniHostBridge::~JniHostBridge() {
    if (!class_) return;
    ThreadEnv env(vm_);
    if (!env.get()) return;
    // The natives go first, while the class reference is still valid.
    if (nativeRegistered_) env.get()->UnregisterNatives(class_);
    env.get()->DeleteGlobalRef(class_);
}

bool JniHostBridge::callVoid(const char* method, const std::string& argument) {
    if (!class_) return false;
    ThreadEnv thread(vm_);
    JNIEnv* env = thread.get();
    if (!env) return false;
    jmethodID id = env->GetStaticMethodID(class_, method, "(Ljava/lang/String;)V");
    // The exception is cleared before id is tested; the other order would leave it pending when
    // the lookup fails.
    if (clearException(env) || !id) return false;
    jstring text = newJavaString(env, argument);
    if (clearException(env) || !text) return false;
    env->CallStaticVoidMethod(class_, id, text);
    // DeleteLocalRef is one of the few JNI calls allowed with an exception pending, so it can
    // precede the check.
    env->DeleteLocalRef(text);
    if (clearException(env)) {
        log("JniHostBridge: %s.%s threw", className_.c_str(), method);
        return false;
    }
    return true;
}

// The signature must return a String and take one String parameter exactly when argument is not
// null, since argument alone picks the form of the call.
std::optional<std::string> JniHostBridge::callString(const char* method, const char* signature,
                                                      const std::string* argument) {
    if (!class_) return std::nullopt;
    ThreadEnv thread(vm_);
    JNIEnv* env = thread.get();
    if (!env) return std::nullopt;
    jmethodID id = env->GetStaticMethodID(class_, method, signature);
    if (clearException(env) || !id) return std::nullopt;
    jstring text = nullptr;
    if (argument) {
        text = newJavaString(env, *argument);
        if (clearException(env) || !text) return std::nullopt;
    }
    auto answer = static_cast<jstring>(argument ? env->CallStaticObjectMethod(class_, id, text)
                                                : env->CallStaticObjectMethod(class_, id));
    if (text) env->DeleteLocalRef(text);
    if (clearException(env)) {
        if (answer) env->DeleteLocalRef(answer);
        log("JniHostBridge: %s.%s threw", className_.c_str(), method);
        return std::nullopt;
    }
    // The text is copied out before its reference is released.
    std::string result = fromJavaString(env, answer);
    if (answer) env->DeleteLocalRef(answer);
    return result;
}

bool JniHostBridge::openApp(const std::string& package) { return callVoid("openApp", package); }

bool JniHostBridge::openUrl(const std::string& text) { return callVoid("openUrl", text); }

std::optional<std::string> JniHostBridge::isWifiConnected() {
    return callString("isWifiConnected", "()Ljava/lang/String;", nullptr);
}

std::optional<std::string> JniHostBridge::isAppExist(const std::string& package) {
    return callString("isAppExist", "(Ljava/lang/String;)Ljava/lang/String;", &package);
}

std::optional<std::string> JniHostBridge::getPackage() { return callString("getPackage", "()Ljava/lang/String;", nullptr); }

std::optional<std::string> JniHostBridge::getVersion() { return callString("getVersion", "()Ljava/lang/String;", nullptr); }

}  // namespace stage
