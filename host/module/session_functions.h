#pragma once

#include "host/api/export.h"

namespace lmlib {
class QuarnManager;
}

extern "C" {

// Starts a control on the calling thread with the host's cookie; its handle, or null.
QUARNIF_API lmlib::QuarnManager* QUARNIF_CALL ctrlStarted(void* cookie, void* unused,
                                                          bool constructionFlag);
// Stops a control that ctrlStarted returned; false for any other handle.
QUARNIF_API bool QUARNIF_CALL ctrlStopped(lmlib::QuarnManager* handle);

}  // extern "C"
