#pragma once
// The design library's start-up, called by the program: it registers the design window's template.
#include "platform/WinTypes.h"

// False unless the program has proved itself the system's host (the system manager's host check),
// or when the template cannot be made.
BOOL InitSys();
