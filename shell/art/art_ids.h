#pragma once
// Resource ids shared by art.rc and the C++ code. Plain macros, because the
// resource compiler understands nothing else.

// The lowest icon id becomes the executable's icon.
#define IDI_APP 1
#define IDI_WINDOW 2

// Not IDC_HAND: <windows.h> names the system hand cursor so.
#define IDC_KNOB_HAND 10

#define IDB_BACKGROUND 100
#define IDB_KNOB_SMALL 101
#define IDB_KNOB_LARGE 102
#define IDB_BOX_EMPTY 103
#define IDB_BOX_TICKED 104

// Consecutive, so IDB_GLYPH_00 + level names the glyph of a level.
#define IDB_GLYPH_00 110
#define IDB_GLYPH_01 111
#define IDB_GLYPH_02 112
#define IDB_GLYPH_03 113
#define IDB_GLYPH_04 114
#define IDB_GLYPH_05 115
#define IDB_GLYPH_06 116
#define IDB_GLYPH_07 117
#define IDB_GLYPH_08 118
#define IDB_GLYPH_09 119
#define IDB_GLYPH_10 120
#define IDB_GLYPH_11 121
#define IDB_GLYPH_12 122
#define IDB_GLYPH_13 123
#define IDB_GLYPH_14 124
#define IDB_GLYPH_15 125
#define IDB_GLYPH_16 126
#define IDB_GLYPH_17 127
#define IDB_GLYPH_18 128
#define IDB_GLYPH_19 129
#define IDB_GLYPH_20 130
