package com.quillora.engine;

/**
 * The engine's own host glue: what a renderer view calls on the engine's thread. Touches are
 * in surface pixels, origin top left.
 */
public final class GameGlue {
    private GameGlue() {}

    public static native void nativeSetPaths(String assetRoot, String writablePath);

    /** Base address of the ad server; "" (the default) fetches no ad list. */
    public static native void nativeSetAdServer(String baseAddress);

    /** The renderer entry: a fresh drawing surface. */
    public static native void nativeInit(int width, int height);

    /** One frame on the wall clock. */
    public static native void nativeRender();

    /** One frame of exactly {@code seconds} (tests and automation). */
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

    public static native void nativeShutdown();
}
