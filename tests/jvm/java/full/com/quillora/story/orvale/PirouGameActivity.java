package com.quillora.story.orvale;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/**
 * A host activity with every method the core calls. Each call is recorded as one line
 * ("method" or "method:argument..."); analytics also go to {@link #analyticsTexts} exactly as
 * they arrived. The second call of sendMSG_toNetRuzador throws, to check that the core
 * clears the exception. The lists may be read from another thread than the one calling.
 */
public final class PirouGameActivity {
    public static final List<String> calls = Collections.synchronizedList(new ArrayList<>());
    public static final List<String> analyticsTexts = Collections.synchronizedList(new ArrayList<>());
    public static final List<Integer> analyticsTypes = Collections.synchronizedList(new ArrayList<>());
    private static int moreCalls = 0;

    private PirouGameActivity() {}

    public static void sendMSG_PlayVedio() {
        calls.add("sendMSG_PlayVedio");
    }

    public static void sendMSG_ColoseAPPDialog() {
        calls.add("sendMSG_ColoseAPPDialog");
    }

    public static void sendMSG_toNetRuzador() {
        calls.add("sendMSG_toNetRuzador");
        if (++moreCalls == 2) throw new RuntimeException("host failure on purpose");
    }

    public static void sendMSG_UmengAnalytics(String text, int type) {
        calls.add("sendMSG_UmengAnalytics:" + text + ":" + type);
        analyticsTexts.add(text);
        analyticsTypes.add(type);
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
