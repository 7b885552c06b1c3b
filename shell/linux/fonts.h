// The one face every text of the program is drawn in: the captions are
// Japanese, and the toolkit's default face has no Japanese glyphs.
#pragma once

#include <FL/Enumerations.H>

namespace sorami {

inline constexpr Fl_Font kUiFont = FL_HELVETICA;
inline constexpr Fl_Font kUiFontBold = FL_HELVETICA_BOLD;

// Maps the faces above to a Japanese-capable font. Call once before drawing.
void UseJapaneseFonts();

}  // namespace sorami
