#include "shell/fltk_about_box.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_draw.H>

#include <string>

#include "shell/about_layout.h"
#include "shell/art/art.h"
#include "shell/fltk_fonts.h"
#include "shell/fltk_picture.h"
#include "shell/fltk_x11.h"

namespace sorami {

namespace {

constexpr int kWidth = about::kClientWidth, kHeight = about::kClientHeight;
constexpr std::uint32_t kDialogFace = 0xD4D0C8;

// The etched rule across the box: a white line over a dark two-pixel one.
class EtchedRule final : public Fl_Box {
 public:
  EtchedRule()
      : Fl_Box(about::kRuleLight.left, about::kRuleLight.top, about::kRuleLight.width,
               about::kRuleLight.height + about::kRuleDark.height) {}
  void draw() override {
    fl_color(FL_WHITE);
    fl_rectf(about::kRuleLight.left, about::kRuleLight.top, about::kRuleLight.width,
             about::kRuleLight.height);
    fl_color(fl_rgb_color(128, 128, 128));
    fl_rectf(about::kRuleDark.left, about::kRuleDark.top, about::kRuleDark.width,
             about::kRuleDark.height);
  }
};

void SetText(Fl_Box& box, Fl_Font font, double points) {
  box.labelfont(font);
  box.labelsize(about::FontPixels(points, 1));
  box.align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE);
}

// FLTK keeps a label's pointer, not a copy: the layout's texts live for the program.
const char* Text(std::string_view text) {
  return text.data();
}

}  // namespace

// Children as members: each leaves the window as it is destroyed, so the
// window has none left to delete.
class AboutWindow final : public Fl_Double_Window {
 public:
  AboutWindow()
      : Fl_Double_Window(kWidth, kHeight, Text(about::kCaption)),
        picture_(art::AboutImage(), kDialogFace),
        image_(about::kImage.left, about::kImage.top, about::kImage.width, about::kImage.height),
        name_(about::kProduct.left, about::kProduct.top, about::kProduct.width,
              about::kProduct.height, Text(about::kProductName)),
        version_(about::kVersion.left, about::kVersion.top, about::kVersion.width,
                 about::kVersion.height, Text(about::kVersionText)),
        credit_(about::kCredit.left, about::kCredit.top, about::kCredit.width,
                about::kCredit.height, Text(about::kCreditText)),
        ok_(about::kOkButton.left, about::kOkButton.top, about::kOkButton.width,
            about::kOkButton.height, Text(about::kOkText)) {
    end();
    color(fl_rgb_color(kDialogFace >> 16, (kDialogFace >> 8) & 0xFF, kDialogFace & 0xFF));
    image_.image(&picture_.image());
    image_.align(FL_ALIGN_INSIDE | FL_ALIGN_CENTER);
    SetText(name_, kUiFontBold, about::kProductPoints);
    SetText(version_, FL_TIMES_BOLD, about::kVersionPoints);
    SetText(credit_, kUiFont, about::kCreditPoints);
    ok_.labelfont(kUiFont);
    ok_.labelsize(about::FontPixels(about::kButtonPoints, 1));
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
