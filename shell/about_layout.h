// The about box as both window layers show it: its texts, fonts and where each
// element sits in its client area, in the box's own pixels (device pixels at
// 96 dots per inch; a layer multiplies every figure by its whole-number scale).
#pragma once

#include <array>
#include <string_view>

#include "shell/version.h"
#include "shell/widget_layout.h"

namespace sorami::about {

inline constexpr std::string_view kCaption = "バージョン情報";
inline constexpr std::string_view kProductName = "Sorami";
inline constexpr std::string_view kVersionText = "Version " SORAMI_VERSION_TEXT;
// One line that fits its 185 pixels in the credit font.
inline constexpr std::string_view kCreditText = "A volume widget for the desktop.";
inline constexpr std::string_view kOkText = "OK";

// The product name in "ＭＳ Ｐ明朝" (Japanese character set), bold.
inline constexpr std::string_view kProductFont = "ＭＳ Ｐ明朝";
inline constexpr double kProductPoints = 11.25;
// The version in "Times New Roman", bold.
inline constexpr std::string_view kVersionFont = "Times New Roman";
inline constexpr double kVersionPoints = 9.75;
// The credit line and the button in the system's dialog font.
inline constexpr double kCreditPoints = 8.25;
inline constexpr double kButtonPoints = 9;

inline constexpr Rect kImage{12, 14, 32, 32};  // the widget's miniature
inline constexpr Rect kProduct{56, 12, 137, 19};
inline constexpr Rect kVersion{101, 35, 101, 19};
inline constexpr Rect kCredit{52, 62, 185, 15};
inline constexpr Rect kOkButton{205, 8, 53, 23};  // the default button: Enter presses it

// The client area: the width the box always had, 5 pixels right of the OK
// button; below the credit line the same 5 pixels.
inline constexpr int kClientWidth = 263;
inline constexpr int kClientHeight = kCredit.top + kCredit.height + 5;

// The etched rule across the whole width: a white row over a dark two-pixel one.
inline constexpr Rect kRuleLight{0, 58, kClientWidth, 1};
inline constexpr Rect kRuleDark{0, 59, kClientWidth, 2};

inline constexpr std::array<Rect, 7> kElements{kImage,    kProduct,   kVersion, kCredit,
                                               kOkButton, kRuleLight, kRuleDark};

constexpr bool InsideClient(const Rect& rect) {
  return rect.left >= 0 && rect.top >= 0 && rect.left + rect.width <= kClientWidth &&
         rect.top + rect.height <= kClientHeight;
}
static_assert([] {
  for (const Rect& element : kElements) {
    if (!InsideClient(element)) return false;
  }
  return true;
}());

// Points to device pixels of a font's height at a scale: 96 dots per inch times it.
constexpr int FontPixels(double points, int scale) {
  return static_cast<int>(points * 96 * scale / 72 + 0.5);
}

constexpr Rect Scaled(const Rect& rect, int scale) {
  return {rect.left * scale, rect.top * scale, rect.width * scale, rect.height * scale};
}

}  // namespace sorami::about
