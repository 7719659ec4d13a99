/* A host in C89 that knows the library through its public header alone: it compiles with
 * -std=c89 -pedantic-errors, links the import library and calls through the header, on a control
 * of its own and on handles that are not one. Exits 0 when every check holds. */
#include <stdio.h>

#include "quarnif.h"

/* Counts the failed checks of the whole run and is not reset. Its address also serves as the
   cookie for ctrlStarted. */
static int g_failures = 0;

/* Prints and counts a failure but returns normally, so one run lists all the checks that fail. */
static void Check(int holds, const char* what) {
    if (!holds) {
        printf("failed: %s\n", what);
        ++g_failures;
    }
}

static void QUARNIF_CALL OnLoadComplete(void* cookie) {
    (void)cookie;
}

static void QUARNIF_CALL OnAnnotationEvent(void* cookie, const char* name, const char* kind,
                                           ctrlBool visible) {
    (void)cookie;
    (void)name;
    (void)kind;
    (void)visible;
}

static void QUARNIF_CALL OnPropertyValue(void* cookie, int count, const char** names, int** values,
                                         int request) {
    (void)cookie;
    (void)count;
    (void)names;
    (void)values;
    (void)request;
}

static void CallsWithoutAControl(void) {
    /* The same variable backs all four out-pointers below; && finishes the call before out is
       read. */
    double out = 0.0;
    Check(ctrlStopped(NULL) == 0, "ctrlStopped of NULL is false");
    Check(ctrlGetVersion(NULL) == NULL, "a text function of NULL gives NULL");
    Check(ctrlGetNumOfViewables(NULL) == 0, "ctrlGetNumOfViewables of NULL is 0");
    Check(ctrlGetOrthographicWidth(NULL) == 0.0, "ctrlGetOrthographicWidth of NULL is 0.0");
    Check(ctrlGetCurrentSheet(NULL) == -1, "ctrlGetCurrentSheet of NULL is -1");
    Check(ctrlSetStringParam(NULL, "src", "x") == 0, "ctrlSetStringParam of NULL is false");
    Check(ctrlGetBoundingSphere(NULL, "i", &out, &out, &out, &out) == 0 && out == 0.0,
          "ctrlGetBoundingSphere of NULL is false and writes nothing");
    /* Has no result to check; the step passes by returning. */
    ctrlFreeString(NULL);
}

static void CallsOnAControl(void) {
    static const char* ids[2] = {"a", "b"};
    const short status = 200;
    /* Left uninitialised because the only call that gets it is expected to write nothing, and no
       check reads it. */
    double box[4];
    char* version;
    ctrlHandle control = ctrlStarted(&g_failures, NULL, 0);
    Check(control != NULL, "ctrlStarted gives a handle");
    Check(ctrlSetStringParam(control, "useragent", "c89 host") == 1, "a named parameter is set");
    Check(ctrlUpdateStringParam(control, "useragent", "c89 host") == 1,
          "a named parameter is updated");
    version = ctrlGetVersion(control);
    Check(version != NULL, "a text result is the host's copy");
    /* Each text result has to be given back this way once the host is done with it. */
    ctrlFreeString(version);
    /* These three calls return nothing, so they only show that the header's types accept the
       arguments and that the calls come back. The count 2 matches the two elements of ids. */
    ctrlSelectInstances(control, ids, 2);
    ctrlSetPropertyValue(control, 2, ids, ids, ids, ids);
    ctrlMoveForward(control, 2.5);
    Check(ctrlGetBoundingSphere(control, "a", &box[0], &box[1], NULL, &box[3]) == 0,
          "a NULL out-pointer gives false");
    Check(ctrlFinishedDownload2(control, 0, "http://host/a", "7", &status) == 1,
          "a transfer report is true with a handle");
    /* The cast supplies the 64-bit type, as C89 has no long long literal suffix. */
    Check(ctrlGetItemFromCalloutId(control, (ctrlUInt64)1) == -1, "a 64-bit value passes");
    Check(ctrlWindowSize(control, 640, 480) == 0, "ctrlWindowSize is false");
    /* Has to follow every call that needs a live control; the two checks after it use the handle
       only as a stale value. */
    Check(ctrlStopped(control) == 1, "ctrlStopped ends the control");
    Check(ctrlStopped(control) == 0, "a stopped handle is not stopped again");
    Check(ctrlGetNumOfAnnotations(control) == 0, "a stopped handle gets the null-handle result");
}

int main(void) {
    Check(ctrlLoadCompleteCB(&OnLoadComplete) == 1, "a setter stores a function");
    Check(ctrlLoadCompleteCB(NULL) == 0, "a setter refuses NULL");
    Check(ctrlAnnotationEventCB(&OnAnnotationEvent) == 1, "a setter of a flag callback");
    ctrlPropertyValueCB(&OnPropertyValue);
    CallsWithoutAControl();
    CallsOnAControl();
    if (g_failures == 0) {
        printf("c89 host: every check holds\n");
    }
    /* Returns 1 rather than the count, since a platform that keeps eight bits of the exit status
       would show 256 failures as 0. */
    return g_failures == 0 ? 0 : 1;
}
