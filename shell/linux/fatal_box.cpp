/*
 * Shows a modal message window and runs FLTK's loop until it is hidden. The constructor measures
 * the message first, then derives the button's place and the window's fixed size from it, so the
 * order of those steps matters. The window lives on the stack of ShowFatalBox, which centres it on
 * the first screen before showing it.
 */
#include "shell/linux/fatal_box.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <string>

#include "shell/linux/fonts.h"
#include "shell/linux/x11.h"

namespace sorami {

namespace {

// The box's own pixels at scale 1; every figure is multiplied by the scale.
constexpr int kMargin = 10;
constexpr int kMarkSide = 50;
constexpr int kMarkTextSize = 34;
constexpr int kTextLeft = kMargin + kMarkSide + kMargin;
constexpr int kTextSize = 14;
constexpr int kMinTextWidth = 330;
constexpr int kButtonHeight = 23;
constexpr int kButtonPadding = 50;  // beside the caption, for the Enter mark

class FatalWindow final : public Fl_Double_Window {
 public:
  FatalWindow(std::string message, int scale)
      : Fl_Double_Window(1, 1, "エラー"),
        message_(std::move(message)),
        mark_(kMargin * scale, kMargin * scale, kMarkSide * scale, kMarkSide * scale, "!"),
        text_(0, 0, 1, 1, message_.c_str()),
        ok_(0, 0, 1, 1, "OK") {
    // Closes the group, so that widgets created later do not become children of this window.
    end();
    mark_.box(FL_THIN_UP_BOX);
    mark_.color(FL_WHITE);
    mark_.labelfont(FL_TIMES_BOLD);
    mark_.labelsize(kMarkTextSize * scale);
    mark_.labelcolor(FL_BLUE);
    text_.labelfont(kUiFont);
    text_.labelsize(kTextSize * scale);
    text_.align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    ok_.labelfont(kUiFont);
    ok_.labelsize(kTextSize * scale);
    ok_.callback([](Fl_Widget*, void* window) { static_cast<FatalWindow*>(window)->hide(); }, this);

    int textW = 0, textH = 0;
    // fl_measure uses the current font, so it is set to the labels' own font and size before both
    // measurements. A width of 0 passed in means no wrapping.
    fl_font(kUiFont, kTextSize * scale);
    fl_measure(message_.c_str(), textW, textH, 0);
    // At scale 1 a short message gets 330 by 50 pixels. The window is then 70 + 330 + 10 = 410
    // wide, the button starts at 70, and the height is 70 + 23 + 10 = 103.
    textW = std::max(textW + kMargin * scale, kMinTextWidth * scale);
    textH = std::max(textH, kMarkSide * scale);
    text_.resize(kTextLeft * scale, kMargin * scale, textW, textH);

    int okW = 0, okH = 0;
    fl_measure("OK", okW, okH, 0);
    okW += kButtonPadding * scale;
    const int width = kTextLeft * scale + textW + kMargin * scale;
    const int okTop = kMargin * scale + textH + kMargin * scale;
    ok_.resize(width - kMargin * scale - okW, okTop, okW, kButtonHeight * scale);
    const int height = okTop + kButtonHeight * scale + kMargin * scale;
    size(width, height);
    size_range(width, height, width, height);
    set_modal();
    xclass("sorami");
  }

 private:
  // Declared before text_, whose initialiser already takes its pointer.
  std::string message_;  // FLTK keeps the label's pointer
  Fl_Box mark_;
  Fl_Box text_;
  Fl_Return_Button ok_;  // Enter presses it; Escape closes the window
};

}  // namespace

void ShowFatalBox(std::string_view message, int scale) {
  // A scale of 0 or less would give the widgets no size.
  scale = std::max(scale, 1);
  FatalWindow box{std::string(message), scale};
  int sx = 0, sy = 0, sw = 0, sh = 0;
  Fl::screen_xywh(sx, sy, sw, sh, 0);
  box.position(sx + (sw - box.w()) / 2, sy + (sh - box.h()) / 2);
  box.show();
  AskAboveOthers(box, /*skipTaskbar=*/false);
  box.wait_for_expose();
  // X gives the input focus only to a viewable window, hence the wait for the first expose before
  // this.
  ActivateWindow(box);
  while (box.shown()) Fl::wait();
}

}  // namespace sorami
