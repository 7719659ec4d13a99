#pragma once

// ctrlStarted and ctrlStopped, with every other exported function, as the public header declares
// them: ctrlStarted starts a control on the calling thread with the host's cookie and gives its
// handle or null; ctrlStopped stops a control that it gave, false for any other handle.
#include "quarnif.h"
