// The atoms the start needs, interned in one batch before FLTK opens the
// display (start_atoms.cpp says why).
#pragma once

#include <X11/Xlib.h>

#include <span>
#include <string>

namespace sorami {

// Every name of the batch but the screen's own XSETTINGS selection.
std::span<const char* const> StartAtomNames();

// The name of the screen's XSETTINGS selection, _XSETTINGS_S<screen>.
std::string XSettingsSelectionName(Display* display);

// Interns the batch and the screen's XSETTINGS selection in one round trip.
void InternStartAtoms(Display* display);

}  // namespace sorami
