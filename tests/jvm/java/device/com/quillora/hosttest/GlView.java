package com.quillora.hosttest;

import com.quillora.engine.GameGlue;
import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;

/**
 * Plays an Android GLSurfaceView and its renderer for libgame.so: a GL thread with an EGL
 * context current that calls nativeInit and nativeSurfaceChanged for a new context and
 * nativeRender at 60 frames a second on the wall clock, and runs the events the UI thread
 * queues between two frames (a new size, a pause that loses the context, a resume with a new
 * one, the end). Records the screen shown after each frame and counts GL objects.
 */
final class GlView {
    private static final long FRAME_NANOS = 16_666_667L;

    private final Thread thread = new Thread(this::run, "GLThread");
    private final ArrayDeque<Runnable> events = new ArrayDeque<>();
    private final List<String> failures;
    private boolean paused = false;
    private boolean exit = false;
    private long context = 0;
    private volatile int width;
    private volatile int height;
    private String lastScreen = "";

    /** The screens shown, one entry per change, as the GL thread saw them after each frame. */
    final List<String> screens = Collections.synchronizedList(new ArrayList<>());
    /** GL objects in the current context when it was new, before the engine saw it. */
    volatile int[] freshObjects;
    /** ... while the game ran (counted by the test), and after the shutdown. */
    volatile int[] objectsInUse;
    volatile int[] objectsLeft;
    volatile long frames = 0;

    GlView(int width, int height, List<String> failures) {
        this.width = width;
        this.height = height;
        this.failures = failures;
    }

    Thread thread() {
        return thread;
    }

    int width() {
        return width;
    }

    int height() {
        return height;
    }

    void start() {
        thread.start();
    }

    /** Runs the event on the GL thread between two frames and waits until it ran. */
    void runAndWait(Runnable event) {
        CountDownLatch done = new CountDownLatch(1);
        synchronized (this) {
            events.add(() -> {
                try {
                    event.run();
                } finally {
                    done.countDown();
                }
            });
            notifyAll();
        }
        try {
            if (!done.await(60, TimeUnit.SECONDS)) failures.add("the GL thread did not run an event within 60 s");
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    /** A rotation: the same context, a new size. */
    void surfaceChanged(int w, int h) {
        runAndWait(() -> {
            if (!GlHelper.resize(context, w, h)) failures.add("the framebuffer could not take " + w + "x" + h);
            width = w;
            height = h;
            GameGlue.nativeSurfaceChanged(w, h);
        });
    }

    /** The activity's onPause: rendering stops and the context is lost. */
    void onPause() {
        runAndWait(() -> {
            GlHelper.destroyContext(context);
            context = 0;
            paused = true;
        });
    }

    /** The activity's onResume: a new context, the renderer entry again, rendering goes on. */
    void onResume() {
        runAndWait(() -> {
            newContext();
            paused = false;
        });
    }

    /** The activity's onDestroy through the GL thread: shutdown with the context current. */
    void finish() {
        runAndWait(() -> {
            GameGlue.nativeShutdown();
            objectsLeft = GlHelper.countObjects();
            GlHelper.destroyContext(context);
            context = 0;
            exit = true;
        });
        try {
            thread.join(30_000);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    private void newContext() {
        context = GlHelper.createContext(width, height);
        if (context == 0) {
            failures.add("no EGL context could be made");
            return;
        }
        freshObjects = GlHelper.countObjects();
        GameGlue.nativeInit(width, height);
        GameGlue.nativeSurfaceChanged(width, height);  // as onSurfaceChanged follows onSurfaceCreated
    }

    private void run() {
        newContext();
        long next = System.nanoTime();
        while (true) {
            Runnable event;
            synchronized (this) {
                while (events.isEmpty() && paused && !exit) {
                    try {
                        wait();
                    } catch (InterruptedException e) {
                        return;
                    }
                }
                if (exit) return;
                event = events.poll();
            }
            if (event != null) {
                event.run();
                next = System.nanoTime();
                continue;
            }
            GameGlue.nativeRender();
            ++frames;
            String screen = GameGlue.nativeRunningScreen();
            if (!screen.equals(lastScreen)) {
                screens.add(screen);
                lastScreen = screen;
            }
            next += FRAME_NANOS;
            long wait = next - System.nanoTime();
            if (wait < -FRAME_NANOS) next = System.nanoTime();  // far behind: start afresh
            else if (wait > 0) sleep(wait);
        }
    }

    private static void sleep(long nanos) {
        try {
            Thread.sleep(nanos / 1_000_000L, (int) (nanos % 1_000_000L));
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    static String text(int[] counts) {
        return counts == null ? "none" : Arrays.toString(counts) + " (textures, programs, buffers)";
    }
}
