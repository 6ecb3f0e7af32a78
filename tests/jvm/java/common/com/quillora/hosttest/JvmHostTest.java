package com.quillora.hosttest;

import com.quillora.engine.GameGlue;
import com.quillora.nativetools.AndroidToolsForNative;
import com.quillora.story.orvale.PirouGameActivity;
import java.util.ArrayList;
import java.util.List;

/**
 * Plays the Android host for libgame.so in a real JVM: loads the library, starts the app on a
 * 1920 x 1152 surface and checks what reaches the activity. Usage:
 * JvmHostTest full|lacking LIBRARY ASSETS WRITABLE. Prints "JVM HOST TEST PASSED" and exits 0
 * when every check held; lists the failed checks and exits 1 otherwise.
 */
public final class JvmHostTest {
    private static final int WIDTH = 1920;
    private static final int HEIGHT = 1152;
    private static final double FRAME = 1.0 / 60.0;
    private static final List<String> failures = new ArrayList<>();

    private JvmHostTest() {}

    private static void check(boolean ok, String what) {
        if (!ok) failures.add(what + "; host calls: " + PirouGameActivity.calls);
    }

    private static void frames(int n) {
        for (int i = 0; i < n; ++i) GameGlue.nativeStep(FRAME);
    }

    /** A tap at a design-space point (1280 x 768, origin bottom left), sent as surface pixels. */
    private static void tap(float x, float y) {
        float px = x * WIDTH / 1280f;
        float py = (768f - y) * HEIGHT / 768f;
        GameGlue.nativeTouchesBegin(0, px, py);
        GameGlue.nativeTouchesEnd(0, px, py);
    }

    private static int count(String call) {
        int n = 0;
        for (String c : PirouGameActivity.calls) if (c.equals(call)) ++n;
        return n;
    }

    /**
     * Launches and ends the movie. {@code fromOtherThread}: the movie's end arrives on another
     * thread, as an activity's UI thread would send it; it takes effect in the next frame.
     */
    private static void launchToMenu(boolean fromOtherThread) throws InterruptedException {
        GameGlue.nativeInit(WIDTH, HEIGHT);
        check(count("sendMSG_PlayVedio") == 1, "the launch asks for the movie once");
        frames(120);
        check(GameGlue.nativeRunningScreen().isEmpty(), "no scene runs while the movie plays");
        if (fromOtherThread) {
            Thread ui = new Thread(AndroidToolsForNative::nativePlayMovieEnd);
            ui.start();
            ui.join();
            check(GameGlue.nativeRunningScreen().isEmpty(), "a callback from another thread waits for a frame");
        } else {
            AndroidToolsForNative.nativePlayMovieEnd();
        }
        frames(1);
        check(GameGlue.nativeRunningScreen().equals("TzMainMenuScene"), "the menu runs after the movie");
    }

    private static void full() throws InterruptedException {
        launchToMenu(true);
        List<String> calls = PirouGameActivity.calls;
        check(calls.size() >= 2 && calls.get(0).equals("sendMSG_UmengAnalytics:TzMainMenuScene:1")
                        && calls.get(1).equals("sendMSG_PlayVedio"),
                "the menu's page view begins before the movie request");

        tap(768, 89);  // the more button
        check(count("sendMSG_toNetRuzador") == 1, "the more button reaches sendMSG_toNetRuzador");
        check(PirouGameActivity.analyticsTexts.contains("mainPage-ClickMoreMenu"), "the more button's event arrives");
        tap(768, 89);  // this time the host method throws; the core must clear the exception
        check(count("sendMSG_toNetRuzador") == 2, "a second press calls the host again");
        tap(768, 89);
        check(count("sendMSG_toNetRuzador") == 3, "the bridge works after the host threw");

        GameGlue.nativeKeyBack();
        check(count("sendMSG_ColoseAPPDialog") == 1, "the back key reaches sendMSG_ColoseAPPDialog");
        AndroidToolsForNative.nativeCancleCloseApp();
        frames(10);
        check(GameGlue.nativeIsRunning(), "cancelling the close keeps the app running");
        check(GameGlue.nativeRunningScreen().equals("TzMainMenuScene"), "cancelling the close keeps the menu");

        tap(512, 89);  // the parents' guide button: its event text is empty
        int i = PirouGameActivity.analyticsTexts.size() - 1;
        check(i >= 0 && PirouGameActivity.analyticsTexts.get(i) != null
                        && PirouGameActivity.analyticsTexts.get(i).isEmpty()
                        && PirouGameActivity.analyticsTypes.get(i) == 0,
                "the empty event text arrives as an empty Java string");
        frames(30);

        AndroidToolsForNative.nativeCloseApp();
        frames(1);
        check(!GameGlue.nativeIsRunning(), "nativeCloseApp ends the director");
    }

    private static void lacking() throws InterruptedException {
        launchToMenu(false);
        check(PirouGameActivity.calls.get(0).equals("sendMSG_PlayVedio"), "nothing before the movie request");
        tap(768, 89);  // analytics dropped silently; the void call logs its line
        frames(10);
        check(GameGlue.nativeRunningScreen().equals("TzMainMenuScene"), "the menu goes on without the methods");
        GameGlue.nativeKeyBack();
        check(count("sendMSG_ColoseAPPDialog") == 1, "the methods that exist are still called");
        AndroidToolsForNative.nativeCloseApp();
        frames(1);
        check(!GameGlue.nativeIsRunning(), "nativeCloseApp ends the director");
    }

    public static void main(String[] args) {
        if (args.length != 4) {
            System.err.println("usage: JvmHostTest full|lacking LIBRARY ASSETS WRITABLE");
            System.exit(2);
        }
        try {
            System.load(args[1]);
            GameGlue.nativeSetPaths(args[2], args[3]);
            GameGlue.nativeSetAdServer("");  // no ad server: the launch fetches nothing
            if (args[0].equals("full")) full();
            else lacking();
            // As an activity's onDestroy does: from another thread than the renderer's.
            Thread destroy = new Thread(GameGlue::nativeShutdown, "ui");
            destroy.start();
            destroy.join();
            check(GameGlue.nativeRunningScreen().isEmpty() && GameGlue.nativeEngineTime() == 0.0,
                    "a shutdown from another thread takes effect at once");
        } catch (Throwable t) {
            failures.add("a Java exception reached the host: " + t);
        }
        if (!failures.isEmpty()) {
            for (String f : failures) System.out.println("FAILED: " + f);
            System.exit(1);
        }
        System.out.println("JVM HOST TEST PASSED");
        System.exit(0);
    }
}
