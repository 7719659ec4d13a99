/* A host that runs a view capture to its end through the callbacks: it starts a control with a
 * source, gives it a window and runs the thread's message loop until the load completes; it then
 * asks for a capture, uploads the file of the upload request that names the capture (here: it
 * only checks that the file is there) and reports the upload's end with ctrlFinishedUpload,
 * giving the request's name, which settles the capture. Exits 0 when the capture's callback
 * reports "ok" for the request. The viewer comes from the installation (QUARN_INSTALLATION). */
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "quarnif.h"

#define QUARNIF_UPLOAD_URL "https://uploads.example/captures"
#define QUARNIF_REQUEST_NAME "CaptureView7"

enum { kRequestId = 7, kWaitMilliseconds = 60000, kTextSize = 512 };

/* What the callbacks tell the host; the texts are copies, since a callback's texts are the
 * library's. */
struct Host {
    int loaded;
    int uploadRequested;
    char uploadUrl[kTextSize];
    char uploadFile[kTextSize];
    char uploadName[kTextSize];
    int captured;
    char captureStatus[kTextSize];
    unsigned int captureId;
};

static void Copy(char* to, const char* text) {
    strncpy(to, text != NULL ? text : "", kTextSize - 1);
    to[kTextSize - 1] = '\0';
}

static void QUARNIF_CALL OnLoadComplete(void* cookie) {
    ((struct Host*)cookie)->loaded = 1;
}

static void QUARNIF_CALL OnUploadFile(void* cookie, const char* url, const char* unused,
                                      const char* file, const char* name) {
    struct Host* host = (struct Host*)cookie;
    (void)unused;
    Copy(host->uploadUrl, url);
    Copy(host->uploadFile, file);
    Copy(host->uploadName, name);
    host->uploadRequested = 1;
}

static void QUARNIF_CALL OnCaptureView(void* cookie, const char* status, unsigned int requestId) {
    struct Host* host = (struct Host*)cookie;
    Copy(host->captureStatus, status);
    host->captureId = requestId;
    host->captured = 1;
}

/* Runs the thread's message loop until *done is set by a callback; false when it is not set
 * within the wait. */
static int RunUntil(const int* done) {
    DWORD start = GetTickCount();
    MSG message;
    while (!*done) {
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= kWaitMilliseconds) {
            return 0;
        }
        MsgWaitForMultipleObjects(0, NULL, FALSE, kWaitMilliseconds - elapsed, QS_ALLINPUT);
        while (!*done && PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    return 1;
}

static int Fail(const char* what) {
    printf("failed: %s\n", what);
    return 0;
}

static int Capture(ctrlHandle control, struct Host* host) {
    ctrlCaptureView(control, "png", 320, 240, QUARNIF_UPLOAD_URL, kRequestId);
    if (!RunUntil(&host->uploadRequested)) {
        return Fail("no upload request for the capture");
    }
    printf("capture host: upload %s of %s to %s\n", host->uploadName, host->uploadFile,
           host->uploadUrl);
    if (strcmp(host->uploadUrl, QUARNIF_UPLOAD_URL) != 0 ||
        strcmp(host->uploadName, QUARNIF_REQUEST_NAME) != 0 ||
        GetFileAttributesA(host->uploadFile) == INVALID_FILE_ATTRIBUTES) {
        return Fail("the upload request names the capture's address, file and request");
    }
    if (host->captured) {
        return Fail("the capture settled before its upload was reported");
    }
    if (!ctrlFinishedUpload(control, 0, host->uploadUrl, host->uploadName)) {
        return Fail("ctrlFinishedUpload");
    }
    if (!RunUntil(&host->captured)) {
        return Fail("no capture report after the upload");
    }
    printf("capture host: capture %u %s\n", host->captureId, host->captureStatus);
    if (strcmp(host->captureStatus, "ok") != 0 || host->captureId != kRequestId) {
        return Fail("the capture is reported \"ok\" for its request");
    }
    return 1;
}

int main(void) {
    static struct Host host;
    HWND window;
    ctrlHandle control;
    int captured = 0;
    int stopped;
    ctrlLoadCompleteCB(&OnLoadComplete);
    ctrlUploadFileCB(&OnUploadFile);
    ctrlCaptureViewCB(&OnCaptureView);
    control = ctrlStarted(&host, NULL, 0);
    window = CreateWindowExA(0, "STATIC", "capture host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                             640, 480, NULL, NULL, GetModuleHandleA(NULL), NULL);
    if (control == NULL || window == NULL) {
        printf("failed: a control (%p) and its window (%p)\n", (void*)control, (void*)window);
        return 1;
    }
    ctrlSetStringParam(control, "src", "file:///host/assembly.lmv");
    ctrlWindowCreated(control, window, "main");
    ctrlWindowSize(control, 640, 480);
    if (!RunUntil(&host.loaded)) {
        Fail("the load did not complete");
    } else {
        captured = Capture(control, &host);
    }
    ctrlWindowDestroy(control);
    stopped = ctrlStopped(control);
    DestroyWindow(window);
    if (!stopped) {
        Fail("the control stopped");
    }
    return captured && stopped ? 0 : 1;
}
