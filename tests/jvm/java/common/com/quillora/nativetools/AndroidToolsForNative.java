package com.quillora.nativetools;

/** The host's tool class: the three callbacks the native core implements. */
public final class AndroidToolsForNative {
    private AndroidToolsForNative() {}

    /** The user confirmed the quit dialog: the director ends. */
    public static native void nativeCloseApp();

    /** The user stayed: the director resumes. */
    public static native void nativeCancleCloseApp();

    /** The intro movie is over: the held main menu runs. */
    public static native void nativePlayMovieEnd();
}
