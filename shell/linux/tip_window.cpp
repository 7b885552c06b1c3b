/*
 * Times the hover and shows the tip beside the widget. StartHoverDelay puts a deadline in the wait
 * set, Wake turns its passing into a call of elapsed_, and ShowTip measures the text, asks
 * TipPlace for a spot and shows the popup there. The text is measured before the popup is placed,
 * and the X properties are set after it is shown, since they need its X window.
 */
#include "shell/linux/tip_window.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <optional>

#include "shell/linux/fonts.h"
#include "shell/linux/x11.h"
#include "shell/tip_placement.h"

namespace sorami {

namespace {

constexpr int kTextSize = 12;
constexpr int kPaddingX = 4;
constexpr int kPaddingY = 2;
constexpr int kGap = 4;  // between the widget and the tip
const Fl_Color kTipBackground = fl_rgb_color(255, 255, 225);

// The toolkit names no override-redirect window; a tip says what it is and
// what it shows, for compositors, screen readers and tests.
void Describe(Fl_Window& window, std::string_view text) {
  const Window xid = fl_xid(&window);
  XChangeProperty(fl_display, xid, AtomNamed("_NET_WM_NAME"), AtomNamed("UTF8_STRING"), 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
                  static_cast<int>(text.size()));
}

void MarkAsTooltip(Fl_Window& window) {
  const Window xid = fl_xid(&window);
  char instance[] = "tooltip";
  char className[] = "Tooltip";
  XClassHint hint{instance, className};
  XSetClassHint(fl_display, xid, &hint);
  // Format 32 means an array of C longs to Xlib, which is what an Atom is, even where a long has
  // 64 bits.
  const Atom type = AtomNamed("_NET_WM_WINDOW_TYPE_TOOLTIP");
  XChangeProperty(fl_display, xid, AtomNamed("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&type), 1);
}

}  // namespace

// Override-redirect, as menus are: the window manager neither frames, places
// nor focuses it.
class TipPopup final : public Fl_Window {
 public:
  explicit TipPopup(int scale) : Fl_Window(0, 0, 1, 1), scale_(scale) {
    // Fl_Window's constructor opens the group; without end(), widgets made later would become its
    // children.
    end();
    border(0);
    set_override();
    set_tooltip_window();
  }

  void SetText(std::string_view text) {
    // Copied because the view need not end in a null, which fl_measure and fl_draw rely on.
    text_.assign(text);
    fl_font(kUiFont, kTextSize * scale_);
    int w = 0, h = 0;
    fl_measure(text_.c_str(), w, h, 0);
    // Padding plus a border of one scaled pixel on either side: at scale 2 the text gains 2 * 5 *
    // 2 = 20 pixels in width and 12 in height.
    width_ = w + 2 * (kPaddingX + 1) * scale_;
    height_ = h + 2 * (kPaddingY + 1) * scale_;
    redraw();
  }
  int wanted_width() const { return width_; }
  int wanted_height() const { return height_; }

  void draw() override {
    fl_color(FL_BLACK);
    fl_rectf(0, 0, w(), h());
    fl_color(kTipBackground);
    fl_rectf(scale_, scale_, w() - 2 * scale_, h() - 2 * scale_);
    fl_color(FL_BLACK);
    fl_font(kUiFont, kTextSize * scale_);
    fl_draw(text_.c_str(), 0, 0, w(), h(), FL_ALIGN_CENTER, nullptr, 0);
  }

 private:
  int scale_;
  std::string text_;
  int width_ = 1;
  int height_ = 1;
};

FltkTipWindow::FltkTipWindow(Fl_Window& widget, int scale, WaitSet& waits,
                             std::function<void()> elapsed)
    : widget_(widget), scale_(scale < 1 ? 1 : scale), waits_(waits), elapsed_(std::move(elapsed)) {}

FltkTipWindow::~FltkTipWindow() {
  waits_.Remove(*this);
}

void FltkTipWindow::Wake(WaitSet::Clock::time_point now) {
  const std::optional<WaitSet::Clock::time_point> due = waits_.DeadlineOf(*this);
  if (!due || *due > now) return;
  // Cleared before the callback, so a delay that elapsed_ starts anew is not wiped.
  waits_.ClearDeadline(*this);
  if (elapsed_) elapsed_();
}

void FltkTipWindow::StartHoverDelay() {
  waits_.SetDeadline(*this, WaitSet::Clock::now() + kHoverDelay);
}

void FltkTipWindow::StopHoverDelay() {
  waits_.ClearDeadline(*this);
}

void FltkTipWindow::ShowTip(std::string_view text) {
  if (!popup_) popup_ = std::make_unique<TipPopup>(scale_);
  popup_->SetText(text);
  // Where the widget is now: a move of the window manager's leaves the
  // toolkit's idea of it behind.
  const PixelPoint origin = ClientOrigin(widget_).value_or(PixelPoint{widget_.x(), widget_.y()});
  const Rect widget{origin.x, origin.y, widget_.w(), widget_.h()};
  int sx = 0, sy = 0, sw = 0, sh = 0;
  // The widget's centre picks the monitor, which matters when the widget straddles two.
  Fl::screen_xywh(sx, sy, sw, sh, origin.x + widget.width / 2, origin.y + widget.height / 2);
  const PixelPoint at = TipPlace(widget, popup_->wanted_width(), popup_->wanted_height(),
                                 {sx, sy, sw, sh}, kGap * scale_);
  popup_->resize(at.x, at.y, popup_->wanted_width(), popup_->wanted_height());
  // Hiding an FLTK window destroys its X window, so the class and type are set again at each new
  // showing; a tip already up keeps them.
  if (!popup_->shown()) {
    popup_->show();
    MarkAsTooltip(*popup_);
  }
  Describe(*popup_, text);
}

void FltkTipWindow::HideTip() {
  if (popup_) popup_->hide();
}

}  // namespace sorami
