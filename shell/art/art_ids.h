#pragma once
// Resource ids shared by art.rc and the C++ code. Plain macros, because the
// resource compiler understands nothing else.

// The lowest icon id becomes the executable's icon.
#define IDI_APP 1
#define IDI_WINDOW 2

// Not IDC_HAND: <windows.h> names the system hand cursor so.
#define IDC_KNOB_HAND 10
