package com.quillora.hosttest;

/** The test-only GL side of the device host (libglhelper.so): EGL contexts and GL object counts. */
final class GlHelper {
    private GlHelper() {}

    /** A new context with a framebuffer of that size, current on this thread; 0 when none. */
    static native long createContext(int width, int height);

    /** The framebuffer gets a new size in the same context. */
    static native boolean resize(long context, int width, int height);

    /** The context is lost with everything in it. */
    static native void destroyContext(long context);

    /** {textures, programs, buffers} alive in the current context. */
    static native int[] countObjects();
}
