#include "shell/fltk_about_box.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_draw.H>

#include "shell/art/art.h"
#include "shell/fltk_fonts.h"
#include "shell/fltk_picture.h"
#include "shell/fltk_x11.h"

namespace sorami {

namespace {

constexpr int kWidth = 263, kHeight = 75;
constexpr std::uint32_t kDialogFace = 0xD4D0C8;

// The etched rule across the box: a white line over a dark two-pixel one.
class EtchedRule final : public Fl_Box {
 public:
  EtchedRule(int x, int y, int w) : Fl_Box(x, y, w, 3) {}
  void draw() override {
    fl_color(FL_WHITE);
    fl_xyline(x(), y(), x() + w() - 1);
    fl_color(fl_rgb_color(128, 128, 128));
    fl_rectf(x(), y() + 1, w(), 2);
  }
};

void SetText(Fl_Box& box, Fl_Font font, int size) {
  box.labelfont(font);
  box.labelsize(size);
  box.align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE);
}

}  // namespace

// Children as members: each leaves the window as it is destroyed, so the
// window has none left to delete.
class AboutWindow final : public Fl_Double_Window {
 public:
  AboutWindow()
      : Fl_Double_Window(kWidth, kHeight, "バージョン情報"),
        picture_(art::AboutImage(), kDialogFace),
        image_(12, 14, 32, 32),
        name_(56, 12, 137, 19, "Sorami"),
        version_(101, 35, 101, 19, "Version 1.2.0"),
        rule_(0, 58, kWidth),
        credit_(52, 62, 185, 13, "A volume widget for the desktop."),
        ok_(205, 8, 53, 23, "OK") {
    end();
    color(fl_rgb_color(kDialogFace >> 16, (kDialogFace >> 8) & 0xFF, kDialogFace & 0xFF));
    image_.image(&picture_.image());
    image_.align(FL_ALIGN_INSIDE | FL_ALIGN_CENTER);
    SetText(name_, kUiFontBold, 15);       // 11.25 points
    SetText(version_, FL_TIMES_BOLD, 13);  // 9.75 points
    SetText(credit_, kUiFont, 11);
    ok_.labelfont(kUiFont);
    ok_.labelsize(12);
    ok_.callback([](Fl_Widget*, void* window) { static_cast<AboutWindow*>(window)->hide(); }, this);
    set_modal();
    xclass("sorami");
    // No resizable child and equal size limits: the box keeps its size.
    size_range(kWidth, kHeight, kWidth, kHeight);
  }

 private:
  FltkPicture picture_;
  Fl_Box image_;
  Fl_Box name_;
  Fl_Box version_;
  EtchedRule rule_;
  Fl_Box credit_;
  Fl_Return_Button ok_;  // Enter presses it
};

FltkAboutBox::FltkAboutBox() = default;
FltkAboutBox::~FltkAboutBox() = default;

void FltkAboutBox::ShowModal() {
  window_ = std::make_unique<AboutWindow>();
  int sx = 0, sy = 0, sw = 0, sh = 0;
  Fl::screen_xywh(sx, sy, sw, sh, 0);
  window_->position(sx + (sw - kWidth) / 2, sy + (sh - kHeight) / 2);
  window_->show();
  AskAboveOthers(*window_, /*skipTaskbar=*/true);
  // The keys go to the box, so Enter presses OK, also without a window manager.
  window_->wait_for_expose();
  ActivateWindow(*window_);
  while (window_ && window_->shown()) Fl::wait();
  window_.reset();
}

void FltkAboutBox::Close() {
  if (window_) window_->hide();
}

}  // namespace sorami
