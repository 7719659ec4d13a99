/* The demo host's window and message loop, on the platform's Windows API. */
#ifndef DEMO_WINDOW_H
#define DEMO_WINDOW_H

#ifdef __cplusplus
extern "C" {
#endif

/* A visible top-level window of the calling thread for the control, as a window handle; NULL
 * when none can be made. */
void* DemoCreateWindow(int width, int height);
void DemoDestroyWindow(void* window);
/* Runs the calling thread's message loop, which delivers the control's callbacks, until *done
 * is set (by a callback) or milliseconds have passed; whether *done was set. */
int DemoRunLoop(int milliseconds, const int* done);

#ifdef __cplusplus
}
#endif

#endif
