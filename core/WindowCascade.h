#pragma once

// The cascade lives with the platform, where the message boxes use it too;
// the windows of the core and above keep naming it here.
#include "platform/WindowCascade.h"
