/* A host linked with the installed library: its version as the package, the header's macros and
 * the library's calls give it, and a control started and stopped through the public header.
 * Exits 0 when they agree and the calls answer as the header says. */
#include <stdio.h>
#include <string.h>

#include "quarnif.h"

/* The library's calls give the version with a fourth, build number. */
#define QUARNIF_CALLS_VERSION QUARNIF_PACKAGE_VERSION ".0"

static int failures = 0;

static void Expect(int holds, const char* what) {
    if (!holds) {
        printf("failed: %s\n", what);
        ++failures;
    }
}

/* Whether a text result of the library is the expected text; releases the text. */
static int IsText(char* text, const char* expected) {
    int same = text != NULL && strcmp(text, expected) == 0;
    printf("linked host: %s, expected %s\n", text != NULL ? text : "(none)", expected);
    ctrlFreeString(text);
    return same;
}

static void ExpectTheMacrosVersion(void) {
#if defined(QUARNIF_VERSION_MAJOR)
#if QUARNIF_VERSION_MAJOR < 1
#error "the version macros give a release before 1.0"
#endif
    char text[48];
    sprintf(text, "%d.%d.%d", QUARNIF_VERSION_MAJOR, QUARNIF_VERSION_MINOR, QUARNIF_VERSION_PATCH);
    Expect(strcmp(text, QUARNIF_PACKAGE_VERSION) == 0,
           "the version macros give the package's version");
    Expect(strcmp(QUARNIF_VERSION, QUARNIF_PACKAGE_VERSION) == 0,
           "QUARNIF_VERSION gives the package's version");
#else
    printf("linked host: the header has no version macros\n");
#endif
}

int main(void) {
    char* version = NULL;
    ctrlHandle control = ctrlStarted(&failures, NULL, 0);
    printf("linked host: package %s\n", QUARNIF_PACKAGE_VERSION);
    ExpectTheMacrosVersion();
    Expect(control != NULL && ctrlSetStringParam(control, "useragent", "linked host") == 1,
           "a control with a named parameter");
    Expect(IsText(ctrlGetVersion(control), QUARNIF_CALLS_VERSION),
           "ctrlGetVersion gives the package's version");
    Expect(ctrlZDGetVersion(NULL, &version) == 1, "ctrlZDGetVersion knows the version");
    Expect(IsText(version, QUARNIF_CALLS_VERSION), "ctrlZDGetVersion gives the package's version");
    Expect(ctrlStopped(control) == 1 && ctrlStopped(control) == 0, "a control stopped once");
    return failures == 0 ? 0 : 1;
}
