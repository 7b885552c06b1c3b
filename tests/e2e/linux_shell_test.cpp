// The Linux shell's own logic: the picture drawn from the display model, the
// menu array and the twips factor.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "core/level_scale.h"
#include "shell/art/art.h"
#include "shell/fltk_desktop.h"
#include "shell/fltk_frame.h"
#include "shell/fltk_menu.h"
#include "shell/widget_layout.h"
#include "tests/support/display_models.h"

namespace sorami {
namespace {

using testing::ModelAt;

std::uint32_t FramePixel(const FrameRgb& frame, int x, int y) {
  const std::size_t i = static_cast<std::size_t>((y * kFrameSize + x) * 3);
  return 0xFF000000u | (std::uint32_t{frame[i]} << 16) | (std::uint32_t{frame[i + 1]} << 8) |
         frame[i + 2];
}

// Every opaque pixel of the picture shows at its place in the frame.
void ExpectDrawnAt(const FrameRgb& frame, const art::Picture& picture, int left, int top,
                   const char* what) {
  ASSERT_GT(picture.width, 0) << what;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const std::uint32_t p = picture.At(x, y);
      if ((p >> 24) == 0 || left + x >= kFrameSize || top + y >= kFrameSize) continue;
      ASSERT_EQ(FramePixel(frame, left + x, top + y), p) << what << " at " << x << "," << y;
    }
  }
}

struct FrameCase {
  int level;
  KnobSize knob;
  bool muted;
};

TEST(FltkFrame, DrawsEachElementAtItsPlaceOverThePanel) {
  for (const FrameCase& c :
       {FrameCase{20, KnobSize::Large, false}, FrameCase{0, KnobSize::Small, true},
        FrameCase{7, KnobSize::Large, true}, FrameCase{13, KnobSize::Small, false}}) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level);
    const DisplayModel model = ModelAt(c.level, c.knob, c.muted);
    const FrameRgb frame = ComposeFrame(model);
    const Rect knob = KnobRect(model);
    EXPECT_EQ(knob.top, 24 - c.level);
    ExpectDrawnAt(frame, c.knob == KnobSize::Small ? art::KnobSmall() : art::KnobLarge(), knob.left,
                  knob.top, "knob");
    ExpectDrawnAt(frame, art::MuteBox(c.muted), kMuteBoxRect.left, kMuteBoxRect.top, "mute box");
    ExpectDrawnAt(frame, art::LevelGlyph(c.level), kGlyphRect.left, kGlyphRect.top, "glyph");
    // Away from the elements the panel shows, over the fill where it is clear.
    for (const auto& [x, y] :
         std::vector<std::pair<int, int>>{{0, 0}, {31, 31}, {25, 2}, {0, 31}}) {
      const std::uint32_t panel = art::Background().At(x, y);
      EXPECT_EQ(FramePixel(frame, x, y), (panel >> 24) != 0 ? panel : kFillColour) << x << "," << y;
    }
  }
}

TEST(FltkMenu, MirrorsTheTreeWithSubmenusDividersAndMarks) {
  OptionMenu options;
  options.SetChecked(MenuItem::h_v1, true);
  options.SetChecked(MenuItem::mt0, true);
  options.SetChecked(MenuItem::mmt, true);
  options.SetSnapshotCaption(std::string(kSnapshotCaptionStem) + "(07:MUTE)");
  const FltkMenu menu(options);
  const Fl_Menu_Item* items = menu.items();

  struct Row {
    std::optional<MenuItem> item;  // none: the end of a (sub)menu
    int flags;
  };
  const std::vector<Row> expected{
      {MenuItem::medit, FL_SUBMENU},
      {MenuItem::h_v0, FL_MENU_TOGGLE},
      {MenuItem::h_v1, FL_MENU_TOGGLE | FL_MENU_VALUE},
      {std::nullopt, 0},
      {MenuItem::mTumami, FL_SUBMENU},
      {MenuItem::mt0, FL_MENU_TOGGLE | FL_MENU_VALUE},
      {MenuItem::mt1, FL_MENU_TOGGLE},
      {std::nullopt, 0},
      {MenuItem::mcc, FL_MENU_TOGGLE},
      {MenuItem::mmt, FL_MENU_TOGGLE | FL_MENU_VALUE | FL_MENU_DIVIDER},
      {MenuItem::mver, FL_MENU_DIVIDER},
      {MenuItem::mend, 0},
      {std::nullopt, 0},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "entry " << i);
    EXPECT_EQ(menu.ItemAt(&items[i]), expected[i].item);
    EXPECT_EQ(items[i].flags, expected[i].flags);
    if (expected[i].item) {
      EXPECT_EQ(std::string_view(items[i].text), options.Caption(*expected[i].item));
    } else {
      EXPECT_EQ(items[i].text, nullptr);
    }
  }
  EXPECT_EQ(menu.ItemAt(nullptr), std::nullopt);
}

TEST(FltkDesktop, TwipsPerPixelFollowsTheWholeDpi) {
  struct Case {
    float dpi;
    double twips;
  };
  for (const Case& c :
       {Case{96, 15}, Case{95.98f, 15}, Case{120, 12}, Case{144, 10}, Case{100, 14.4}, Case{0, 15},
        Case{-5, 15}, Case{std::numeric_limits<float>::quiet_NaN(), 15},
        Case{std::numeric_limits<float>::infinity(), 15}}) {
    EXPECT_DOUBLE_EQ(TwipsPerPixelFromDpi(c.dpi), c.twips) << c.dpi;
  }
}

}  // namespace
}  // namespace sorami
