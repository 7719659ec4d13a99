/* A host in a folder of its own that loads the DLL by its full path (the first argument), as a
 * plug-in host does: the DLL must find everything it needs without the host's search path.
 * Exits 0 when the DLL loads, gives its functions by their plain names and runs a control. */
#include <stdio.h>
#include <windows.h>

#include "quarnif.h"

typedef ctrlHandle(QUARNIF_CALL* StartFunction)(void*, void*, ctrlBool);
typedef ctrlBool(QUARNIF_CALL* StopFunction)(ctrlHandle);
typedef char*(QUARNIF_CALL* TextFunction)(ctrlHandle);
typedef void(QUARNIF_CALL* FreeFunction)(char*);
/* What GetProcAddress gives, in the one function type that casts to any other. */
typedef void (*AnyFunction)(void);

static AnyFunction Function(HMODULE library, const char* name) {
    AnyFunction function = (AnyFunction)GetProcAddress(library, name);
    if (function == NULL) {
        printf("failed: no export %s\n", name);
    }
    return function;
}

int main(int argc, char** argv) {
    HMODULE library;
    StartFunction start;
    StopFunction stop;
    TextFunction version;
    FreeFunction release;
    ctrlHandle control;
    char* text;
    if (argc != 2) {
        printf("usage: loading_host <full path of libquarnif.dll>\n");
        return 2;
    }
    library = LoadLibraryExA(argv[1], NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (library == NULL) {
        printf("failed: LoadLibraryExA(%s): error %lu\n", argv[1], GetLastError());
        return 1;
    }
    start = (StartFunction)Function(library, "ctrlStarted");
    stop = (StopFunction)Function(library, "ctrlStopped");
    version = (TextFunction)Function(library, "ctrlGetVersion");
    release = (FreeFunction)Function(library, "ctrlFreeString");
    if (!start || !stop || !version || !release) {
        return 1;
    }
    if (Function(library, "ctrlWindowCreated2") != Function(library, "ctrlWindowCreated")) {
        printf("failed: ctrlWindowCreated2 is not a second name of ctrlWindowCreated\n");
        return 1;
    }
    control = start(NULL, NULL, 0);
    text = version(control);
    printf("loading host: libquarnif %s from %s\n", text ? text : "(none)", argv[1]);
    release(text);
    if (control == NULL || text == NULL || stop(control) != 1) {
        printf("failed: a control of the loaded DLL\n");
        return 1;
    }
    return FreeLibrary(library) ? 0 : 1;
}
