// JniHostBridge in a real JVM (the invocation API, the JDK's libjvm): the small host classes of
// tests/platform/java, compiled by the build, stand for the phone's activity. Each bridge call
// reaches its Java method with its argument and brings the answer back (text of any script in both
// directions), the native onScreenChange reaches the handler, a host lacking methods (or throwing)
// answers nothing and leaves no exception pending, calls come from threads not attached to the JVM,
// and the JVM's JNI checks (-Xcheck:jni) report nothing over many calls (no local references kept,
// no exception left unchecked).
#include <gtest/gtest.h>
#include <jni.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <thread>

#include "engine/host/HostBridge.h"
#include "platform/android/JniHostBridge.h"

using namespace stage;

namespace {

const char* kHost = "org/zigarden/test/HostActivity";
const char* kBare = "org/zigarden/test/BareActivity";

// Everything the JVM prints (its -Xcheck:jni warnings among it).
std::mutex jvmOutputMutex;
std::string jvmOutput;
jint JNICALL captureJvmOutput(FILE*, const char* format, va_list args) {
    char line[2048];
    int n = std::vsnprintf(line, sizeof line, format, args);
    std::lock_guard<std::mutex> lock(jvmOutputMutex);
    jvmOutput += line;
    return n;
}
std::string takeJvmOutput() {
    std::lock_guard<std::mutex> lock(jvmOutputMutex);
    return std::exchange(jvmOutput, {});
}

JavaVM* jvm = nullptr;
JNIEnv* mainEnv = nullptr;

// One JVM for the process (a JVM cannot be made twice): made before the first test.
class JvmEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        std::string classPath = std::string("-Djava.class.path=") + ZG_TEST_JAVA_CLASSES;
        JavaVMOption options[] = {
            {const_cast<char*>(classPath.c_str()), nullptr},
            {const_cast<char*>("-Xcheck:jni"), nullptr},
            {const_cast<char*>("-Xrs"), nullptr},
            {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(captureJvmOutput)},
        };
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = 4;
        args.options = options;
        args.ignoreUnrecognized = JNI_FALSE;
        ASSERT_EQ(JNI_CreateJavaVM(&jvm, reinterpret_cast<void**>(&mainEnv), &args), JNI_OK);
    }
};
const auto* const jvmEnvironment = ::testing::AddGlobalTestEnvironment(new JvmEnvironment);

class JniBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(mainEnv, nullptr);
        env = mainEnv;
        takeJvmOutput();
    }
    void TearDown() override {
        HostBridge::setScreenChangeHandler({});
        EXPECT_FALSE(env->ExceptionCheck()) << "an exception is left pending";
        env->ExceptionClear();
    }
    // HostActivity's static String field `name`, as the JVM holds it (UTF-16).
    std::optional<std::u16string> field(const char* name) {
        jclass cls = env->FindClass(kHost);
        jfieldID id = env->GetStaticFieldID(cls, name, "Ljava/lang/String;");
        auto value = static_cast<jstring>(env->GetStaticObjectField(cls, id));
        std::optional<std::u16string> out;
        if (value) {
            out = std::u16string(size_t(env->GetStringLength(value)), u'\0');
            env->GetStringRegion(value, 0, env->GetStringLength(value), reinterpret_cast<jchar*>(out->data()));
            env->DeleteLocalRef(value);
        }
        env->DeleteLocalRef(cls);
        return out;
    }
    void setField(const char* name, std::optional<std::u16string> value) {
        jclass cls = env->FindClass(kHost);
        jfieldID id = env->GetStaticFieldID(cls, name, "Ljava/lang/String;");
        jstring text = value ? env->NewString(reinterpret_cast<const jchar*>(value->data()), jsize(value->size())) : nullptr;
        env->SetStaticObjectField(cls, id, text);
        if (text) env->DeleteLocalRef(text);
        env->DeleteLocalRef(cls);
    }

    JNIEnv* env = nullptr;
};

}  // namespace

TEST_F(JniBridgeTest, EachCallReachesTheHostAndItsAnswerComesBack) {
    JniHostBridge bridge(env, kHost);
    ASSERT_TRUE(bridge.hasClass());

    EXPECT_TRUE(bridge.openApp("org.other.app"));
    EXPECT_EQ(field("openedApp"), u"org.other.app");
    EXPECT_TRUE(bridge.openUrl("http://example.org/下载?a=1"));
    EXPECT_EQ(field("openedUrl"), u"http://example.org/下载?a=1");

    EXPECT_EQ(bridge.isWifiConnected(), "true");
    setField("wifi", u"false");
    EXPECT_EQ(bridge.isWifiConnected(), "false");
    setField("wifi", std::nullopt);
    EXPECT_EQ(bridge.isWifiConnected(), "") << "a null answer is an empty text";

    EXPECT_EQ(bridge.isAppExist("org.installed"), "1");
    EXPECT_EQ(bridge.isAppExist("org.not.installed"), "0");
    EXPECT_EQ(bridge.getPackage(), "org.zigarden.test");
    EXPECT_EQ(bridge.getVersion(), "2.5");
    // Text outside the Basic Multilingual Plane crosses whole, both ways.
    setField("version", u"1.9.1-字花园-\U0001F338");
    EXPECT_EQ(bridge.getVersion(), "1.9.1-字花园-\xF0\x9F\x8C\xB8");
    EXPECT_TRUE(bridge.openUrl("\xF0\x9F\x8C\xB8"));
    EXPECT_EQ(field("openedUrl"), u"\U0001F338");
}

TEST_F(JniBridgeTest, TheNativeScreenChangeReachesTheHandler) {
    JniHostBridge bridge(env, kHost);
    ASSERT_TRUE(bridge.screenChangeRegistered());
    std::vector<int> seen;
    HostBridge::setScreenChangeHandler([&](int value) { seen.push_back(value); });
    jclass cls = env->FindClass(kHost);
    jmethodID rotate = env->GetStaticMethodID(cls, "rotate", "(I)V");
    env->CallStaticVoidMethod(cls, rotate, 1);
    env->CallStaticVoidMethod(cls, rotate, 3);
    EXPECT_FALSE(env->ExceptionCheck());
    env->DeleteLocalRef(cls);
    EXPECT_EQ(seen, (std::vector<int>{1, 3}));
}

TEST_F(JniBridgeTest, AHostLackingMethodsAnswersNothingAndLeavesNoException) {
    for (const char* name : {kBare, "org/zigarden/test/NoSuchActivity"}) {
        SCOPED_TRACE(name);
        JniHostBridge bridge(env, name);
        EXPECT_FALSE(env->ExceptionCheck());
        EXPECT_FALSE(bridge.screenChangeRegistered());
        EXPECT_FALSE(bridge.openApp("org.x")) << "throws";
        EXPECT_FALSE(env->ExceptionCheck());
        EXPECT_FALSE(bridge.openUrl("http://x.org/")) << "missing";
        EXPECT_FALSE(env->ExceptionCheck());
        EXPECT_EQ(bridge.isWifiConnected(), std::nullopt) << "throws";
        EXPECT_FALSE(env->ExceptionCheck());
        EXPECT_EQ(bridge.isAppExist("org.x"), std::nullopt) << "missing";
        EXPECT_FALSE(env->ExceptionCheck());
        EXPECT_EQ(bridge.getPackage(), std::nullopt) << "another signature";
        EXPECT_FALSE(env->ExceptionCheck());
        EXPECT_EQ(bridge.getVersion(), std::nullopt) << "missing";
        EXPECT_FALSE(env->ExceptionCheck());
    }
}

TEST_F(JniBridgeTest, ManyCallsFromAttachedAndUnattachedThreadsPassTheJniChecks) {
    JniHostBridge host(env, kHost);
    JniHostBridge bare(env, kBare);
    auto callAll = [&](int times) {
        int answered = 0;
        for (int i = 0; i < times; ++i) {
            answered += host.openApp("org.a") + host.openUrl("http://a.org/") + host.isWifiConnected().has_value() +
                        host.isAppExist("org.installed").has_value() + host.getPackage().has_value() +
                        host.getVersion().has_value();
            answered += bare.openApp("org.a") + bare.openUrl("x") + bare.isWifiConnected().has_value() +
                        bare.isAppExist("org.a").has_value() + bare.getPackage().has_value() +
                        bare.getVersion().has_value();
        }
        return answered;
    };
    // The main thread stays in native code throughout, so a local reference left behind would pile
    // up in its one frame: the JNI checks warn past a few dozen.
    EXPECT_EQ(callAll(2000), 6 * 2000);
    int fromThread = 0;
    std::thread([&] {
        fromThread = callAll(50);
        JNIEnv* unused = nullptr;
        EXPECT_EQ(jvm->GetEnv(reinterpret_cast<void**>(&unused), JNI_VERSION_1_6), JNI_EDETACHED)
            << "a thread attached for a call is detached after it";
    }).join();
    EXPECT_EQ(fromThread, 6 * 50);
    std::string output = takeJvmOutput();
    EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
    EXPECT_EQ(output.find("FATAL"), std::string::npos) << output;
}

TEST(JniTextTest, Utf8AndUtf16ConvertBothWays) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
        std::string back;  // utf16ToUtf8 of utf16
    } cases[] = {
        {"", u"", ""},
        {"org.zigarden", u"org.zigarden", "org.zigarden"},
        {"字花园", u"字花园", "字花园"},
        {"\xF0\x9F\x8C\xB8", u"\U0001F338", "\xF0\x9F\x8C\xB8"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
        {"a\xFF" "b", u"a\uFFFDb", "a\xEF\xBF\xBD" "b"},                   // a byte no UTF-8 uses
        {"\xE5\xAD", u"\uFFFD", "\xEF\xBF\xBD"},                           // cut short
        {"\xE5\xAD" "x", u"\uFFFDx", "\xEF\xBF\xBD" "x"},                   // cut short before a letter
        {"\xC0\xAF", u"\uFFFD\uFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD"},         // overlong '/'
        {"\xED\xA0\x80", u"\uFFFD", "\xEF\xBF\xBD"},                       // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD", "\xEF\xBF\xBD"},                   // past U+10FFFF
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.back);
        EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16);
        EXPECT_EQ(utf16ToUtf8(c.utf16), c.back);
    }
    // A lone surrogate from Java becomes U+FFFD.
    EXPECT_EQ(utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBD" "x");
}
