/* quarn-demo: a host of the library in C, which knows it through its public header alone. It
 * starts a control, sets a few named parameters, gives the control a window of its own and runs
 * the thread's message loop; it prints every callback as it arrives. Once the load is complete it
 * issues a few commands (the view location read and set back, a zoom, a selection, a property
 * query, a capture), then stops the control. Exits 0 when the load completed and the control
 * stopped.
 *
 *   quarn-demo [source]       the viewer comes from the installation (QUARN_INSTALLATION) */
#include <stdio.h>
#include <string.h>

#include "demo_window.h"
#include "host/api/printing_callbacks.h"
#include "quarnif.h"

enum {
    kWindowWidth = 800,
    kWindowHeight = 600,
    kLoadMilliseconds = 60000,
    kAnswerMilliseconds = 1000
};

/* What the callbacks tell the demo: the load has completed, the viewer is going away. */
struct Demo {
    int loaded;
    int terminating;
};

static void Printed(void* cookie, const char* kind) {
    struct Demo* demo = (struct Demo*)cookie;
    if (strcmp(kind, "LoadComplete") == 0) {
        demo->loaded = 1;
    } else if (strcmp(kind, "QuarnTerminating") == 0) {
        demo->terminating = 1;
    }
}

static void Say(const char* what, const char* value) {
    printf("demo: %s%s%s\n", what, value != NULL ? " " : "", value != NULL ? value : "");
    fflush(stdout);
}

/* Shows a text result, then gives it back. */
static void SayText(const char* what, char* text) {
    Say(what, text != NULL ? text : "(none)");
    ctrlFreeString(text);
}

static void SetParameters(ctrlHandle control, const char* source) {
    ctrlSetStringParam(control, "useragent", "quarn-demo");
    ctrlSetStringParam(control, "hosttype", "demo");
    ctrlSetStringParam(control, "src", source);
    Say("parameters set, source", source);
}

static void IssueCommands(ctrlHandle control) {
    static const char* selection[] = {"0:1", "0:2"};
    char* location = ctrlGetViewLocation(control);
    Say("view location", location != NULL ? location : "(none)");
    ctrlSetViewLocation(control, location);
    ctrlFreeString(location);
    Say("view location set back", NULL);
    ctrlZoomToAll(control, 500);
    Say("zoomed to all", NULL);
    ctrlSelectInstances(control, selection, 2);
    Say("selected", "0:1 0:2");
    SayText("property Name of 0:1:", ctrlGetPropertyValue(control, "0:1", "Default", "Name"));
    ctrlCaptureView(control, "png", 640, 480, "", 1);
    Say("capture asked for", "png 640x480");
}

int main(int argc, char** argv) {
    static const int never = 0;
    struct Demo demo = {0, 0};
    const char* source = argc > 1 ? argv[1] : "file:///demo/assembly.lmv";
    void* window;
    ctrlHandle control;
    int stopped;

    InstallPrintingCallbacks(stdout, &Printed);
    control = ctrlStarted(&demo, NULL, 0);
    if (control == NULL) {
        Say("no control could be started", NULL);
        return 1;
    }
    SetParameters(control, source);
    window = DemoCreateWindow(kWindowWidth, kWindowHeight);
    if (window == NULL) {
        Say("no window could be made", NULL);
        ctrlStopped(control);
        return 1;
    }
    ctrlWindowCreated(control, window, "main");
    ctrlWindowSize(control, kWindowWidth, kWindowHeight);
    Say("window handed over; waiting for the load", NULL);
    if (DemoRunLoop(kLoadMilliseconds, &demo.loaded)) {
        SayText("load complete; library version", ctrlGetVersion(control));
        IssueCommands(control);
        DemoRunLoop(kAnswerMilliseconds, &never);
    } else {
        Say(demo.terminating ? "the viewer went away" : "the load did not complete", NULL);
    }
    ctrlWindowDestroy(control);
    stopped = ctrlStopped(control);
    DemoDestroyWindow(window);
    Say(stopped ? "stopped" : "stop failed", NULL);
    return demo.loaded && stopped ? 0 : 1;
}
