#include "shell/linux/fonts.h"

#include <FL/Fl.H>

namespace sorami {

void UseJapaneseFonts() {
  // The leading character is the style code of FLTK's font names (' ' plain,
  // 'B' bold). Without the font, fontconfig falls back to the nearest face.
  Fl::set_font(kUiFont, " IPAGothic");
  Fl::set_font(kUiFontBold, "BIPAGothic");
}

}  // namespace sorami
