/* A host in a folder of its own that loads the DLL by its full path (the first argument), as a
 * plug-in host does: the DLL must find everything it needs without the host's search path. It
 * reads the DLL's version resource as Windows shows it. Exits 0 when the DLL loads, gives its
 * functions by their plain names, runs a control and gives the package's version in its
 * resource and its version call. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "quarnif.h"

typedef ctrlHandle(QUARNIF_CALL* StartFunction)(void*, void*, ctrlBool);
typedef ctrlBool(QUARNIF_CALL* StopFunction)(ctrlHandle);
typedef char*(QUARNIF_CALL* TextFunction)(ctrlHandle);
typedef void(QUARNIF_CALL* FreeFunction)(char*);
/* What GetProcAddress gives, in the one function type that casts to any other. */
typedef void (*AnyFunction)(void);

/* The resource's texts, in the language and code page it is written in (U.S. English, Unicode). */
#define QUARNIF_VERSION_TEXTS "\\StringFileInfo\\040904B0\\"

static AnyFunction Function(HMODULE library, const char* name) {
    AnyFunction function = (AnyFunction)GetProcAddress(library, name);
    if (function == NULL) {
        printf("failed: no export %s\n", name);
    }
    return function;
}

/* The four numbers of a fixed version as "a.b.c.d". */
static void FormatVersion(char* text, DWORD high, DWORD low) {
    sprintf(text, "%lu.%lu.%lu.%lu", (unsigned long)HIWORD(high), (unsigned long)LOWORD(high),
            (unsigned long)HIWORD(low), (unsigned long)LOWORD(low));
}

/* The text of the resource's value, or NULL when it has none. */
static const char* VersionText(void* resource, const char* name) {
    char path[96];
    void* value = NULL;
    UINT length = 0;
    sprintf(path, "%s%s", QUARNIF_VERSION_TEXTS, name);
    return VerQueryValueA(resource, path, &value, &length) && length > 0 ? (const char*)value
                                                                         : NULL;
}

static int ExpectText(void* resource, const char* name, const char* expected) {
    const char* text = VersionText(resource, name);
    printf("loading host: %s %s\n", name, text != NULL ? text : "(none)");
    if (text == NULL || (expected != NULL && strcmp(text, expected) != 0)) {
        printf("failed: the resource's %s is not %s\n", name, expected ? expected : "a text");
        return 0;
    }
    return 1;
}

/* The resource gives the package's version in its fixed part and its texts, describes the DLL
 * and names no company. */
static int HasThePackagesVersion(const char* path, const char* callsVersion) {
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    void* resource = size != 0 ? malloc(size) : NULL;
    VS_FIXEDFILEINFO* fixed = NULL;
    UINT length = 0;
    char fileVersion[48];
    char productVersion[48];
    int holds = 0;
    if (resource == NULL || !GetFileVersionInfoA(path, 0, size, resource) ||
        !VerQueryValueA(resource, "\\", (void**)&fixed, &length) || length < sizeof(*fixed)) {
        printf("failed: %s has no version resource (error %lu)\n", path, GetLastError());
        free(resource);
        return 0;
    }
    FormatVersion(fileVersion, fixed->dwFileVersionMS, fixed->dwFileVersionLS);
    FormatVersion(productVersion, fixed->dwProductVersionMS, fixed->dwProductVersionLS);
    printf("loading host: file version %s, product version %s\n", fileVersion, productVersion);
    holds = strcmp(fileVersion, callsVersion) == 0 && strcmp(productVersion, callsVersion) == 0;
    if (!holds) {
        printf("failed: the fixed versions are not %s\n", callsVersion);
    }
    holds &= ExpectText(resource, "FileVersion", callsVersion);
    holds &= ExpectText(resource, "ProductVersion", QUARNIF_PACKAGE_VERSION);
    holds &= ExpectText(resource, "ProductName", "libquarnif");
    holds &= ExpectText(resource, "FileDescription", NULL);
    if (VersionText(resource, "CompanyName") != NULL) {
        printf("failed: the resource names a company\n");
        holds = 0;
    }
    free(resource);
    return holds;
}

int main(int argc, char** argv) {
    const char* callsVersion = QUARNIF_PACKAGE_VERSION ".0";
    HMODULE library;
    StartFunction start;
    StopFunction stop;
    TextFunction version;
    FreeFunction release;
    ctrlHandle control;
    char* text;
    int answered;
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
    answered = text != NULL && strcmp(text, callsVersion) == 0;
    release(text);
    if (control == NULL || !answered || stop(control) != 1) {
        printf("failed: a control of the loaded DLL giving version %s\n", callsVersion);
        return 1;
    }
    if (!HasThePackagesVersion(argv[1], callsVersion)) {
        return 1;
    }
    return FreeLibrary(library) ? 0 : 1;
}
