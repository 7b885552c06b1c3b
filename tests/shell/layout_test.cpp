// The face's geometry both window layers route input and repaint by.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/level_scale.h"
#include "shell/widget_layout.h"
#include "tests/support/display_models.h"

namespace sorami {
namespace {

using testing::ModelAt;

TEST(WidgetLayout, HitTestFindsTheTopmostShownElement) {
  const DisplayModel level10 = ModelAt(10, KnobSize::Large, false);  // knob 2..18 x 14..20
  // At level 25 the knob's top is 24 - 25 = -1, so its first row lies above the face. The last two
  // rows of the table use this: y -1 still hits the knob, because the hit test goes by the
  // element's rectangle and does not clip to the face.
  const DisplayModel offScale = ModelAt(25, KnobSize::Small, true);  // no glyph shown
  struct Hit {
    const DisplayModel* model;
    int x, y;
    Element expected;
  };
  // The rows pair an element's outermost pixels with the first pixel beyond them: the knob's last
  // column is 18, so 19 is background. The box's last row, 20, meets the glyph's first, 21, with
  // no gap or overlap. The small knob begins at x 7, so 6 misses it.
  for (const Hit& h : std::vector<Hit>{{&level10, 2, 14, Element::Knob},
                                       {&level10, 18, 20, Element::Knob},
                                       {&level10, 19, 20, Element::Background},
                                       {&level10, 10, 13, Element::Background},
                                       {&level10, 10, 21, Element::Background},
                                       {&level10, 20, 11, Element::MuteBox},
                                       {&level10, 29, 20, Element::MuteBox},
                                       {&level10, 30, 11, Element::Background},
                                       {&level10, 21, 21, Element::Glyph},
                                       {&level10, 29, 28, Element::Glyph},
                                       {&level10, 29, 29, Element::Background},
                                       {&offScale, 25, 24, Element::Background},
                                       {&offScale, 7, -1, Element::Knob},
                                       {&offScale, 6, -1, Element::Background}}) {
    EXPECT_EQ(HitTest(*h.model, h.x, h.y), h.expected) << h.x << "," << h.y;
  }
}

TEST(WidgetLayout, RepaintsTheOldAndNewPlaceOfWhatChanged) {
  const DisplayModel at10 = ModelAt(10, KnobSize::Large, false);
  EXPECT_TRUE(ChangedAreas(at10, at10).empty());

  DisplayModel textOnly = at10;
  textOnly.levelText = "11";  // hidden: nothing to repaint
  EXPECT_TRUE(ChangedAreas(at10, textOnly).empty());

  // Looks for the exact rectangle in whatever order the areas come. Old and new knob places
  // therefore have to be listed separately, not merged into one area.
  auto has = [](const std::vector<Rect>& rects, const Rect& r) {
    return std::find(rects.begin(), rects.end(), r) != rects.end();
  };
  // One level up moves the knob from rows 14..20 to 13..19. The new place is needed to draw row
  // 13, the old one to uncover the panel in row 20.
  const std::vector<Rect> moved = ChangedAreas(at10, ModelAt(11, KnobSize::Large, false));
  EXPECT_TRUE(has(moved, KnobRect(at10)));
  EXPECT_TRUE(has(moved, KnobRect(ModelAt(11, KnobSize::Large, false))));
  EXPECT_TRUE(has(moved, kGlyphRect));
  EXPECT_FALSE(has(moved, kMuteBoxRect));

  // On the output a mute swaps only the box; the size check rules out a needless repaint of the
  // knob or glyph, which have not changed.
  const std::vector<Rect> muted = ChangedAreas(at10, ModelAt(10, KnobSize::Large, true));
  ASSERT_EQ(muted.size(), 1u);
  EXPECT_TRUE(has(muted, kMuteBoxRect));

  // A size change at the same level repaints the large knob's wider area too.
  const std::vector<Rect> resized = ChangedAreas(at10, ModelAt(10, KnobSize::Small, false));
  // The large knob starts at x 2 and the small one at x 7. Repainting only the new place would
  // leave columns 2 to 6 of the large knob on screen.
  EXPECT_TRUE(has(resized, KnobRect(at10)));
}

TEST(WidgetLayout, RepaintsTheWholeFaceWhenThePanelOrTheFrameChanges) {
  const auto microphone = [](bool muted, bool onAir) {
    DisplayModel model = ModelAt(10, KnobSize::Large, muted);
    model.microphone = true;
    model.onAir = onAir;
    return model;
  };
  // Compared as a complete list, so a change of panel or frame must give this single area, without
  // the smaller areas it already covers.
  const std::vector<Rect> whole{kWholeFaceRect};
  // The microphone's panel turns as a whole with the mute; "on air" frames the face.
  EXPECT_EQ(ChangedAreas(microphone(false, false), microphone(true, false)), whole);
  EXPECT_EQ(ChangedAreas(microphone(true, false), microphone(false, false)), whole);
  EXPECT_EQ(ChangedAreas(microphone(false, false), microphone(false, true)), whole);
  EXPECT_EQ(ChangedAreas(microphone(true, true), microphone(true, false)), whole);
  EXPECT_EQ(ChangedAreas(ModelAt(10, KnobSize::Large, false), microphone(false, false)), whole);
  // Being muted or on air is no reason to repaint; only a difference between the two models is.
  EXPECT_TRUE(ChangedAreas(microphone(true, true), microphone(true, true)).empty());
  // Within one state only the moved knob and the glyph change.
  const std::vector<Rect> moved = ChangedAreas(microphone(true, true), [&] {
    // Differs from the old model by one level alone. Both flags must be set again here, because
    // ModelAt is given only level, knob size and mute, and a lost flag would look like a change of
    // panel or frame.
    DisplayModel model = ModelAt(11, KnobSize::Large, true);
    model.microphone = model.onAir = true;
    return model;
  }());
  EXPECT_EQ(std::find(moved.begin(), moved.end(), kWholeFaceRect), moved.end());
  EXPECT_NE(std::find(moved.begin(), moved.end(), kGlyphRect), moved.end());
}

TEST(WidgetLayout, ThePanelFollowsTheKindAndTheMute) {
  DisplayModel model = ModelAt(3, KnobSize::Small, true);
  EXPECT_EQ(ShownPanel(model), Panel::Output);  // the output's panel never turns
  model.microphone = true;
  EXPECT_EQ(ShownPanel(model), Panel::MicrophoneMuted);
  // Shows the unmuted box instead of the muted one. Nothing else in the model changes, yet the
  // panel turns back, so the panel takes the mute from the visible box.
  model.muteBoxVisible = {true, false};
  EXPECT_EQ(ShownPanel(model), Panel::Microphone);
  // On air leaves the choice of panel alone, as the frame is drawn over whichever panel is shown.
  model.onAir = true;
  EXPECT_EQ(ShownPanel(model), Panel::Microphone);
}

TEST(Layout, ThePlaceOnNoScreenComesToTheNearestPlaceInsideTheWorkArea) {
  const Rect work{0, 0, 1024, 738};
  struct Case {
    PixelPoint asked, placed;
  };
  // A 32 pixel window fits with its left edge at most at 1024 - 32 = 992 and its top at most at
  // 738 - 32 = 706. The axes are limited separately: (1030, 800) comes to (992, 706), while (-500,
  // 300) changes only in x. A place that already fits, such as (100, 200), is kept.
  for (const Case c : {Case{{32000, -32000}, {992, 0}}, Case{{-500, 300}, {0, 300}},
                       Case{{1030, 800}, {992, 706}}, Case{{100, 200}, {100, 200}}}) {
    EXPECT_EQ(NearestPlaceInside(c.asked, 32, work), c.placed) << c.asked.x << "," << c.asked.y;
  }
  // A work area smaller than the window keeps the corner in view.
  EXPECT_EQ(NearestPlaceInside({500, 500}, 64, {10, 20, 40, 40}), (PixelPoint{10, 20}));
  // The window spans x 1020 to 1051 and shares the four columns 1020 to 1023 with the screen,
  // which is enough to overlap.
  EXPECT_TRUE((Rect{1020, 0, 32, 32}).Overlaps({0, 0, 1024, 768}));
  // Column 1024 is the first one past the screen, so rectangles that merely touch do not overlap.
  EXPECT_FALSE((Rect{1024, 0, 32, 32}).Overlaps({0, 0, 1024, 768}));
}

}  // namespace
}  // namespace sorami
