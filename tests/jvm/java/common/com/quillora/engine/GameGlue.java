package com.quillora.engine;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/**
 * The engine's own host glue: the natives a renderer view and its activity call, and the audio
 * methods the engine calls back (on the engine's GL thread). Touches are in surface pixels,
 * origin top left. On a device the audio methods play through the platform's players; this
 * test version records every call as one line ("audioPlayEffect 3 p1.mp3 false") with the
 * thread it came on.
 */
public final class GameGlue {
    private GameGlue() {}

    public static native void nativeSetPaths(String assetRoot, String writablePath);

    /** The assets are the entries under {@code innerFolder} of the archive (an APK and "assets"). */
    public static native void nativeSetAssetArchive(String archivePath, String innerFolder);

    /** Base address of the ad server; "" (the default) fetches no ad list. */
    public static native void nativeSetAdServer(String baseAddress);

    /** Trusted CA certificates for HTTPS (a folder or a bundle file); "" keeps the platform's. */
    public static native void nativeSetCaPath(String path);

    /** The renderer entry: the first surface, or a new GL context after a loss (GL thread). */
    public static native void nativeInit(int width, int height);

    /** The surface has a new size in the same context (GL thread). */
    public static native void nativeSurfaceChanged(int width, int height);

    /** One frame on the wall clock (GL thread). */
    public static native void nativeRender();

    /** One frame of exactly {@code seconds} (tests and automation; GL thread). */
    public static native void nativeStep(double seconds);

    public static native void nativeTouchesBegin(int id, float x, float y);

    public static native void nativeTouchesMove(int id, float x, float y);

    public static native void nativeTouchesEnd(int id, float x, float y);

    public static native void nativeTouchesCancel(int id, float x, float y);

    public static native void nativeKeyBack();

    public static native void nativeOnPause();

    public static native void nativeOnResume();

    public static native boolean nativeIsRunning();

    /** Class name of the screen shown now, "" before the first scene. */
    public static native String nativeRunningScreen();

    /** The app's own time in seconds: the frames' time run so far. */
    public static native double nativeEngineTime();

    public static native void nativeShutdown();

    // --- what the engine calls: its audio ------------------------------------------------

    /** Every audio call, in order. */
    public static final List<String> audioCalls = Collections.synchronizedList(new ArrayList<>());
    /** The threads they came on. */
    public static final List<Thread> audioThreads = Collections.synchronizedList(new ArrayList<>());

    private static void record(String line) {
        audioCalls.add(line);
        audioThreads.add(Thread.currentThread());
    }

    /** A volume as the recorded lines write it: 0.7, 1, 0.5. */
    public static String volumeText(float v) {
        String text = Float.toString(v);
        return text.endsWith(".0") ? text.substring(0, text.length() - 2) : text;
    }

    public static void audioPreloadMusic(String name) {
        record("audioPreloadMusic " + name);
    }

    public static void audioPlayMusic(String name, boolean loop) {
        record("audioPlayMusic " + name + " " + loop);
    }

    public static void audioStopMusic() {
        record("audioStopMusic");
    }

    public static void audioPauseMusic() {
        record("audioPauseMusic");
    }

    public static void audioResumeMusic() {
        record("audioResumeMusic");
    }

    public static void audioSetMusicVolume(float volume) {
        record("audioSetMusicVolume " + volumeText(volume));
    }

    public static void audioPreloadEffect(String name) {
        record("audioPreloadEffect " + name);
    }

    public static void audioPlayEffect(int id, String name, boolean loop) {
        record("audioPlayEffect " + id + " " + name + " " + loop);
    }

    public static void audioStopEffect(int id) {
        record("audioStopEffect " + id);
    }

    public static void audioStopAllEffects() {
        record("audioStopAllEffects");
    }
}
