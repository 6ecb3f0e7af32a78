package com.quillora.hosttest;

import com.quillora.engine.GameGlue;
import com.quillora.nativetools.AndroidToolsForNative;
import com.quillora.story.orvale.PirouGameActivity;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Map;

/**
 * Drives libgame.so as an Android GLSurfaceView host does: the GL thread ({@link GlView})
 * renders at 60 Hz on the wall clock while this thread, the UI thread, plays a driver script
 * (tests/jvm/readthrough.txt): taps, the back key, the movie's end, pause and resume (the
 * context lost on the way), rotations. Each command waits until the app's own time reaches the
 * moment the headless driver ran it, so both hosts do the same at the same app time. Then it
 * compares what this host saw with the driver's trace of the same script: the screens, and
 * every audio call that reached the Java side.
 *
 * Usage: DeviceHostTest LIBRARY HELPER APK WRITABLE SCRIPT DRIVER_TRACE (APK: the assets under
 * "assets/" of a zip archive). Prints "DEVICE HOST
 * TEST PASSED" and exits 0 when every check held.
 */
public final class DeviceHostTest {
    private static final int WIDTH = 960;
    private static final int HEIGHT = 576;
    private static final double FRAME = 1.0 / 60.0;
    private static final long DEADLINE = System.nanoTime() + 150_000_000_000L;
    private static final List<String> failures = Collections.synchronizedList(new ArrayList<>());
    private static GlView view;
    private static double target = 0;  // the app time of the next command

    private DeviceHostTest() {}

    private static void check(boolean ok, String what) {
        if (!ok) failures.add(what);
    }

    /** Waits until the app's time has reached {@code t} (the GL thread renders meanwhile). */
    private static void waitForTime(double t) throws InterruptedException {
        while (GameGlue.nativeEngineTime() < t - 1e-9) {
            if (System.nanoTime() > DEADLINE) throw new IllegalStateException("the app's time stood still");
            Thread.sleep(1);
        }
    }

    /** Waits for at least one more frame than has run now. */
    private static void nextFrame() throws InterruptedException {
        double now = GameGlue.nativeEngineTime();
        while (GameGlue.nativeEngineTime() <= now) {
            if (System.nanoTime() > DEADLINE) throw new IllegalStateException("no frame came");
            Thread.sleep(1);
        }
    }

    private static float px(double x) {
        return (float) (x * view.width() / 1280.0);
    }

    private static float py(double y) {
        return (float) ((768.0 - y) * view.height() / 768.0);
    }

    /** One script command, from the UI thread, at the app time the driver ran it. */
    private static void play(String[] w) throws InterruptedException {
        switch (w[0]) {
            case "wait":
                target += Math.round(Double.parseDouble(w[1]) * 60.0) * FRAME;
                return;
            case "frames":
                target += Long.parseLong(w[1]) * FRAME;
                return;
            default:
                break;
        }
        waitForTime(target);
        switch (w[0]) {
            case "tap": {  // down, a frame, up
                float x = px(Double.parseDouble(w[1])), y = py(Double.parseDouble(w[2]));
                GameGlue.nativeTouchesBegin(0, x, y);
                nextFrame();
                GameGlue.nativeTouchesEnd(0, x, y);
                target += FRAME;
                break;
            }
            case "back":
                GameGlue.nativeKeyBack();
                break;
            case "movie-end":
                AndroidToolsForNative.nativePlayMovieEnd();
                break;
            case "background":  // the activity's onPause: the engine told, then the view paused
                GameGlue.nativeOnPause();
                view.onPause();
                break;
            case "context-loss":  // a paused view has lost its context already
                break;
            case "foreground":  // onResume: the view (a new context), then the engine
                view.onResume();
                GameGlue.nativeOnResume();
                break;
            case "surface": {
                String[] size = w[1].split("x");
                view.surfaceChanged(Integer.parseInt(size[0]), Integer.parseInt(size[1]));
                break;
            }
            default:
                throw new IllegalArgumentException("the device host does not play \"" + w[0] + "\"");
        }
    }

    /** The Java calls the driver's audio trace makes, by the facade's rules. */
    static List<String> expectedAudio(List<Map<String, Object>> trace) {
        List<String> out = new ArrayList<>();
        String music = "stopped";
        float volume = 1f;
        for (Map<String, Object> e : trace) {
            String ev = (String) e.get("ev"), op = (String) e.get("op");
            Object file = e.get("file"), loop = e.get("loop"), id = e.get("id");
            if (ev.equals("music")) {
                switch (op) {
                    case "preload" -> out.add("audioPreloadMusic " + file);
                    case "play" -> {
                        out.add("audioSetMusicVolume " + GameGlue.volumeText(volume));
                        out.add("audioPlayMusic " + file + " " + loop);
                        music = "playing";
                    }
                    case "stop" -> {
                        out.add("audioStopMusic");
                        music = "stopped";
                    }
                    case "pause" -> {
                        if (music.equals("playing")) {
                            out.add("audioPauseMusic");
                            music = "paused";
                        }
                    }
                    case "resume" -> {
                        if (music.equals("paused")) {
                            out.add("audioResumeMusic");
                            music = "playing";
                        }
                    }
                    case "volume" -> {
                        volume = ((Number) e.get("volume")).floatValue();
                        out.add("audioSetMusicVolume " + GameGlue.volumeText(volume));
                    }
                    default -> out.add("unknown music op " + op);
                }
            } else if (ev.equals("effect")) {
                switch (op) {
                    case "preload" -> out.add("audioPreloadEffect " + file);
                    case "play" -> out.add("audioPlayEffect " + ((Number) id).intValue() + " " + file + " " + loop);
                    case "stop" -> out.add("audioStopEffect " + ((Number) id).intValue());
                    case "stopAll" -> out.add("audioStopAllEffects");
                    default -> out.add("unknown effect op " + op);
                }
            }
        }
        return out;
    }

    static List<String> driverScreens(List<Map<String, Object>> trace) {
        List<String> out = new ArrayList<>();
        for (Map<String, Object> e : trace)
            if (e.get("ev").equals("scene")) out.add((String) e.get("layer"));
        return out;
    }

    /** Where the two lists first part, for the failure message. */
    static String firstDifference(List<String> expected, List<String> got) {
        int i = 0;
        while (i < expected.size() && i < got.size() && expected.get(i).equals(got.get(i))) ++i;
        return "they part at #" + i + ": driver " + expected.subList(i, Math.min(expected.size(), i + 4))
                + ", device host " + got.subList(i, Math.min(got.size(), i + 4));
    }

    private static void run(String[] args) throws IOException, InterruptedException {
        System.load(args[0]);
        System.load(args[1]);
        // The assets come from the package, an archive with them under "assets/", as an APK.
        GameGlue.nativeSetPaths("", args[3]);
        GameGlue.nativeSetAssetArchive(args[2], "assets");
        GameGlue.nativeSetAdServer("");
        List<String> script = Files.readAllLines(Paths.get(args[4]), StandardCharsets.UTF_8);
        List<Map<String, Object>> trace = TraceReader.read(Paths.get(args[5]));

        view = new GlView(WIDTH, HEIGHT, failures);
        view.start();
        // The script starts where the driver's does: the app launched and asking for its movie.
        while (!PirouGameActivity.calls.contains("sendMSG_PlayVedio")) {
            if (System.nanoTime() > DEADLINE) throw new IllegalStateException("the app never asked for its movie");
            Thread.sleep(1);
        }
        for (String line : script) {
            String text = line.replaceAll("#.*", "").trim();
            if (!text.isEmpty()) play(text.split("\\s+"));
        }
        waitForTime(target);
        List<String> heard = new ArrayList<>(GameGlue.audioCalls);
        List<Thread> threads = new ArrayList<>(GameGlue.audioThreads);
        List<String> screens = new ArrayList<>(view.screens);

        List<String> expected = expectedAudio(trace);
        check(heard.equals(expected), "the audio that reached Java differs from the driver's trace: "
                + firstDifference(expected, heard) + "\n  driver: " + expected + "\n  device: " + heard);
        check(threads.stream().allMatch(t -> t == view.thread()), "audio calls arrive on the GL thread");
        screens.removeIf(String::isEmpty);  // between two scenes of a transition
        check(screens.equals(driverScreens(trace)),
                "screens: driver " + driverScreens(trace) + ", device host " + screens);
        check(view.width() == 1280 && view.height() == 768, "three rotations end on 1280x768");
        view.runAndWait(() -> view.objectsInUse = GlHelper.countObjects());

        // Every native from this thread: the GL thread's own ones refuse (with a log line), the
        // others are handed over and take effect in the GL thread's next frame.
        GameGlue.nativeRender();
        GameGlue.nativeStep(1.0);
        GameGlue.nativeSurfaceChanged(100, 100);
        GameGlue.nativeInit(100, 100);
        GameGlue.nativeTouchesBegin(3, px(640), py(700));
        GameGlue.nativeTouchesMove(3, px(650), py(700));
        GameGlue.nativeTouchesCancel(3, px(650), py(700));
        GameGlue.nativeTouchesEnd(3, px(650), py(700));  // ended after the cancel: ignored, logged
        GameGlue.nativeSetCaPath("/nowhere");           // after the first surface: ignored, logged
        AndroidToolsForNative.nativeCancleCloseApp();
        nextFrame();
        check(GameGlue.nativeRunningScreen().equals("TzMooncake"), "the game still runs");
        AndroidToolsForNative.nativeCloseApp();
        for (int i = 0; i < 5000 && GameGlue.nativeIsRunning(); ++i) Thread.sleep(1);
        check(!GameGlue.nativeIsRunning(), "nativeCloseApp from the UI thread ends the app at the next frame");

        view.finish();
        check(view.objectsInUse != null && view.objectsInUse[0] > view.freshObjects[0] + 3,
                "the game's pictures were uploaded: " + GlView.text(view.objectsInUse));
        check(view.objectsLeft != null && java.util.Arrays.equals(view.objectsLeft, view.freshObjects),
                "GL objects left after the shutdown: " + GlView.text(view.objectsLeft) + ", a fresh context has "
                        + GlView.text(view.freshObjects));
        System.out.println("device host: " + view.frames + " frames, " + heard.size() + " audio calls, screens "
                + screens + ", GL objects " + GlView.text(view.objectsInUse) + " in use, "
                + GlView.text(view.objectsLeft) + " after the shutdown");
    }

    public static void main(String[] args) {
        if (args.length != 6) {
            System.err.println("usage: DeviceHostTest LIBRARY HELPER APK WRITABLE SCRIPT DRIVER_TRACE");
            System.exit(2);
        }
        try {
            run(args);
        } catch (Throwable t) {
            failures.add("a Java exception reached the host: " + t);
        }
        if (!failures.isEmpty()) {
            for (String f : failures) System.out.println("FAILED: " + f);
            System.exit(1);
        }
        System.out.println("DEVICE HOST TEST PASSED");
        System.exit(0);
    }
}
