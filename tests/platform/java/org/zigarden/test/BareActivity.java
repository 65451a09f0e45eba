package org.zigarden.test;

// A host activity that lacks most of the bridge: no openUrl, isAppExist or getVersion, a getPackage
// of another signature, an isWifiConnected and an openApp that throw, and no native onScreenChange.
public class BareActivity {
    public static int getPackage() { return 7; }
    public static String isWifiConnected() { throw new IllegalStateException("no network service"); }
    public static void openApp(String pkg) { throw new IllegalArgumentException(pkg); }
}
