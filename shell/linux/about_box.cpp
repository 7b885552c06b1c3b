#include "shell/linux/about_box.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_draw.H>

#include <string_view>

#include "shell/about_layout.h"
#include "shell/art/art.h"
#include "shell/linux/fonts.h"
#include "shell/linux/picture.h"
#include "shell/linux/x11.h"

namespace sorami {

namespace {

constexpr std::uint32_t kDialogFace = 0xD4D0C8;

// The etched rule across the box: a white line over a dark two-pixel one.
class EtchedRule final : public Fl_Box {
 public:
  explicit EtchedRule(int scale)
      : Fl_Box(0, 0, 1, 1),
        light_(about::Scaled(about::kRuleLight, scale)),
        dark_(about::Scaled(about::kRuleDark, scale)) {
    resize(light_.left, light_.top, light_.width, light_.height + dark_.height);
  }
  void draw() override {
    fl_color(FL_WHITE);
    fl_rectf(light_.left, light_.top, light_.width, light_.height);
    fl_color(fl_rgb_color(128, 128, 128));
    fl_rectf(dark_.left, dark_.top, dark_.width, dark_.height);
  }

 private:
  Rect light_;
  Rect dark_;
};

void SetText(Fl_Box& box, Fl_Font font, double points, int scale) {
  box.labelfont(font);
  box.labelsize(about::FontPixels(points, scale));
  box.align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE);
}

// A child of the box at its place in the layout, enlarged by the scale.
template <typename Widget>
class Placed final : public Widget {
 public:
  Placed(const Rect& rect, int scale, const char* text = nullptr)
      : Widget(rect.left * scale, rect.top * scale, rect.width * scale, rect.height * scale, text) {
  }
};

// FLTK keeps a label's pointer, not a copy: the layout's texts live for the program.
const char* Text(std::string_view text) {
  return text.data();
}

}  // namespace

// Children as members: each leaves the window as it is destroyed, so the
// window has none left to delete.
class AboutWindow final : public Fl_Double_Window {
 public:
  explicit AboutWindow(int scale)
      : Fl_Double_Window(about::kClientWidth * scale, about::kClientHeight * scale,
                         Text(about::kCaption)),
        picture_(art::AboutImage(), kDialogFace, scale),
        image_(about::kImage, scale),
        name_(about::kProduct, scale, Text(about::kProductName)),
        version_(about::kVersion, scale, Text(about::kVersionText)),
        rule_(scale),
        credit_(about::kCredit, scale, Text(about::kCreditText)),
        ok_(about::kOkButton, scale, Text(about::kOkText)) {
    end();
    color(fl_rgb_color(kDialogFace >> 16, (kDialogFace >> 8) & 0xFF, kDialogFace & 0xFF));
    image_.image(&picture_.image());
    image_.align(FL_ALIGN_INSIDE | FL_ALIGN_CENTER);
    SetText(name_, kUiFontBold, about::kProductPoints, scale);
    SetText(version_, FL_TIMES_BOLD, about::kVersionPoints, scale);
    SetText(credit_, kUiFont, about::kCreditPoints, scale);
    ok_.labelfont(kUiFont);
    ok_.labelsize(about::FontPixels(about::kButtonPoints, scale));
    ok_.callback([](Fl_Widget*, void* window) { static_cast<AboutWindow*>(window)->hide(); }, this);
    set_modal();
    xclass("sorami");
    // No resizable child and equal size limits: the box keeps its size.
    size_range(w(), h(), w(), h());
  }

 private:
  FltkPicture picture_;
  Placed<Fl_Box> image_;
  Placed<Fl_Box> name_;
  Placed<Fl_Box> version_;
  EtchedRule rule_;
  Placed<Fl_Box> credit_;
  Placed<Fl_Return_Button> ok_;  // Enter presses it
};

FltkAboutBox::FltkAboutBox(int scale) : scale_(scale < 1 ? 1 : scale) {}
FltkAboutBox::~FltkAboutBox() = default;

void FltkAboutBox::ShowModal() {
  window_ = std::make_unique<AboutWindow>(scale_);
  int sx = 0, sy = 0, sw = 0, sh = 0;
  Fl::screen_xywh(sx, sy, sw, sh, 0);
  window_->position(sx + (sw - window_->w()) / 2, sy + (sh - window_->h()) / 2);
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
