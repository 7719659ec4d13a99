#pragma once

// What the header of a served interface needs to declare its dispatch.

#include "yom/message.h"
