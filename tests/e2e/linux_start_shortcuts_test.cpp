// The start's shortcuts that lean on FLTK's and Xlib's ways, checked against
// the libraries the widget is built with: each fails when a new release
// takes the shortcut's ground away.
// gtest first, as Xlib's macro None breaks its headers.
// clang-format off
#include <gtest/gtest.h>
#include <FL/Fl.H>
#include <FL/x.H>
// clang-format on
#include <dlfcn.h>

#include <set>
#include <string>
#include <vector>

#include "shell/linux/desktop_settings.h"
#include "shell/linux/start_atoms.h"
#include "shell/linux/widget_window.h"

// FLTK's input context, made when it has opened an input method; its headers
// leave it out.
extern XIC fl_xim_ic;

namespace {

// Every name interned one by one, by FLTK, Xlib or the widget: this
// definition stands in for Xlib's in the whole process.
std::vector<std::string>& InternedOneByOne() {
  static std::vector<std::string> names;
  return names;
}

}  // namespace

extern "C" Atom XInternAtom(Display* display, const char* name, Bool onlyIfExists) {
  using Real = Atom (*)(Display*, const char*, Bool);
  static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "XInternAtom"));
  InternedOneByOne().emplace_back(name);
  return real(display, name, onlyIfExists);
}

namespace sorami {
namespace {

int g_warnings = 0;
void CountWarning(const char*, ...) {
  ++g_warnings;
}

// The start as the widget makes it: the display opened ahead, the desktop's
// settings read, the window shown.
class StartShortcuts : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    Fl::warning = CountWarning;
    StartOpeningDisplay();
    metrics_ = ReadDesktopMetrics();
    window_ = std::make_unique<FltkWidgetWindow>(metrics_);
    window_->show();
    Fl::check();
    XSync(fl_display, False);
  }
  static void TearDownTestSuite() { window_.reset(); }

  static inline DesktopMetrics metrics_;
  static inline std::unique_ptr<FltkWidgetWindow> window_;
};

TEST_F(StartShortcuts, FltkOpensTheDisplayWithoutAnInputMethod) {
  ASSERT_NE(fl_display, nullptr);
  EXPECT_EQ(fl_xim_ic, nullptr) << "FLTK opened an input method past the widget's XOpenIM";
}

TEST_F(StartShortcuts, FltkWarningHandlerIsRestoredAndNothingWarned) {
  EXPECT_EQ(Fl::warning, &CountWarning);
  EXPECT_EQ(g_warnings, 0);
}

TEST_F(StartShortcuts, EveryAtomInternedDuringTheStartIsInTheBatch) {
  std::set<std::string> batch(StartAtomNames().begin(), StartAtomNames().end());
  batch.insert(XSettingsSelectionName(fl_display));
  ASSERT_FALSE(InternedOneByOne().empty()) << "nothing went through XInternAtom: no check made";
  for (const std::string& name : InternedOneByOne()) {
    EXPECT_TRUE(batch.contains(name)) << name << " costs a round trip of its own";
  }
}

}  // namespace
}  // namespace sorami
