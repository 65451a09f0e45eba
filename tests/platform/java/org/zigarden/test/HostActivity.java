package org.zigarden.test;

// The host activity of the JNI bridge test: every bridge method, recording what arrives.
public class HostActivity {
    public static String openedApp = null;
    public static String openedUrl = null;
    public static String wifi = "true";
    public static String version = "2.5";

    public static void openApp(String pkg) { openedApp = pkg; }
    public static void openUrl(String text) { openedUrl = text; }
    public static String isWifiConnected() { return wifi; }
    public static String isAppExist(String pkg) { return pkg.equals("org.installed") ? "1" : "0"; }
    public static String getPackage() { return "org.zigarden.test"; }
    public static String getVersion() { return version; }

    public static native void onScreenChange(int value);

    // The host's side of a screen change: Java calls the native method.
    public static void rotate(int value) { onScreenChange(value); }
}
