package com.quillora.story.orvale;

import java.util.ArrayList;
import java.util.List;

/** A host activity without sendMSG_UmengAnalytics and sendMSG_toNetRuzador. */
public final class PirouGameActivity {
    public static final List<String> calls = new ArrayList<>();
    public static final List<String> analyticsTexts = new ArrayList<>();
    public static final List<Integer> analyticsTypes = new ArrayList<>();

    private PirouGameActivity() {}

    public static void sendMSG_PlayVedio() {
        calls.add("sendMSG_PlayVedio");
    }

    public static void sendMSG_ColoseAPPDialog() {
        calls.add("sendMSG_ColoseAPPDialog");
    }

    public static void sendMSG_downApp(String json) {
        calls.add("sendMSG_downApp:" + json);
    }

    public static boolean isNetWork() {
        calls.add("isNetWork");
        return false;
    }

    public static boolean isAppInstalled(String pkg) {
        calls.add("isAppInstalled:" + pkg);
        return false;
    }
}
