/* A host linked with the installed library: a control started and stopped through the public
 * header. Exits 0 when the calls answer as the header says. */
#include <stdio.h>

#include "quarnif.h"

int main(void) {
    int failures = 0;
    char* version;
    ctrlHandle control = ctrlStarted(&failures, NULL, 0);
    if (control == NULL || ctrlSetStringParam(control, "useragent", "linked host") != 1) {
        printf("failed: a control with a named parameter\n");
        ++failures;
    }
    version = ctrlGetVersion(control);
    if (version == NULL) {
        printf("failed: the version text\n");
        ++failures;
    } else {
        printf("linked host: libquarnif %s\n", version);
    }
    ctrlFreeString(version);
    if (ctrlStopped(control) != 1 || ctrlStopped(control) != 0) {
        printf("failed: a control stopped once\n");
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
