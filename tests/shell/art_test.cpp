// The pictures as the widget draws them: sizes, and the pixels that give the
// panel, knobs, boxes and glyphs their look.
#include "shell/art/art.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sorami::art {
namespace {

// Packs one opaque pixel with alpha in the top byte, then red, green and blue: Rgb(128, 0, 0) is
// 0xFF800000. Nothing is masked, so a component above 255 would spill into its neighbour. The full
// alpha keeps these values apart from 0, which stands for a clear pixel or one outside a picture.
constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return 0xFF000000u | r << 16 | g << 8 | b;
}
constexpr std::uint32_t kPanel = Rgb(198, 199, 198);
constexpr std::uint32_t kWhite = Rgb(255, 255, 255);
constexpr std::uint32_t kShadow = Rgb(132, 134, 132);
constexpr std::uint32_t kBlack = Rgb(0, 0, 0);
constexpr std::uint32_t kLettering = Rgb(64, 64, 64);
// Close to kShadow (132, 134, 132) but a different colour. The comparisons are exact, so using one
// for the other fails a test.
constexpr std::uint32_t kGroove = Rgb(128, 128, 128);
constexpr std::uint32_t kBoxFace = Rgb(212, 208, 200);
constexpr std::uint32_t kDarkRed = Rgb(128, 0, 0);

// A clear pixel counts as a colour here, because its value 0 goes into the set like the others.
// The counts checked further down include it.
std::set<std::uint32_t> Colours(const Picture& p) {
  std::set<std::uint32_t> colours;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) colours.insert(p.At(x, y));
  return colours;
}

// Rows written with one character per pixel, for the pictures whose every
// pixel the widget's look fixes.
std::uint32_t FromLegend(char c) {
  // A character outside the legend fails the test but still returns a value, so the remaining
  // pixels are compared too. The 0 matches none of the opaque legend colours.
  switch (c) {
    case '.':
      return kPanel;
    case 'W':
      return kWhite;
    case 'd':
      return kShadow;
    case '#':
      return kBlack;
    case 'g':
      return kGroove;
    default:
      ADD_FAILURE() << "no colour for '" << c << "'";
      return 0;
  }
}

// The size checks must come before the reads: rows and characters are indexed without bounds
// checks. A failed ASSERT leaves only this helper, and the calling test goes on.
void ExpectRows(const Picture& p, const std::vector<std::string_view>& rows) {
  ASSERT_EQ(p.height, static_cast<int>(rows.size()));
  for (int y = 0; y < p.height; ++y) {
    ASSERT_EQ(p.width, static_cast<int>(rows[static_cast<std::size_t>(y)].size()));
    for (int x = 0; x < p.width; ++x)
      EXPECT_EQ(p.At(x, y),
                FromLegend(rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]))
          << "at (" << x << "," << y << ")";
  }
}

TEST(ArtTest, EveryPictureHasItsSize) {
  // The reference member still lets a Case be copied into the vector, but rules out assigning one
  // Case to another.
  struct Case {
    std::string name;
    const Picture& picture;
    int width, height;
  };
  std::vector<Case> cases{{"background", Background(), 32, 32},
                          {"small knob", KnobSmall(), 8, 3},
                          {"large knob", KnobLarge(), 17, 7},
                          {"empty box", MuteBox(false), 10, 10},
                          {"ticked box", MuteBox(true), 10, 10},
                          {"about image", AboutImage(), 32, 32},
                          {"hand cursor", HandCursor(), 32, 32},
                          {"window icon", WindowIcon(), 32, 32},
                          {"microphone panel", MicrophonePanel(false), 32, 32},
                          {"muted microphone panel", MicrophonePanel(true), 32, 32},
                          {"on-air frame", OnAirFrame(), 32, 32}};
  // Both ends count, so this adds 21 glyphs, each with the same size whether its level has one
  // digit or two.
  for (int level = 0; level <= 20; ++level)
    cases.push_back({"glyph " + std::to_string(level), LevelGlyph(level), 9, 8});
  for (const Case& c : cases) {
    EXPECT_EQ(c.picture.width, c.width) << c.name;
    EXPECT_EQ(c.picture.height, c.height) << c.name;
    EXPECT_NE(c.picture.pixels, nullptr) << c.name;
  }
}

// AboutImageIsTheWidgetAtLevelTwenty depends on this: it asks small pictures for pixels at shifted
// coordinates that are often negative or past the edge, and takes 0 to mean that nothing is drawn
// there.
TEST(ArtTest, OutsideAPictureAndOutsideTheLevelsIsEmpty) {
  EXPECT_EQ(Background().At(-1, 0), 0u);
  EXPECT_EQ(Background().At(32, 5), 0u);
  EXPECT_EQ(Background().At(5, 32), 0u);
  // The values just below and just above the valid range 0 to 20, and one far outside it. Each
  // must give an empty picture that can still be asked for a pixel.
  for (int level : {-1, 21, 100}) {
    EXPECT_EQ(LevelGlyph(level).width, 0) << level;
    EXPECT_EQ(LevelGlyph(level).At(0, 0), 0u) << level;
  }
}

TEST(ArtTest, BackgroundBevel) {
  const Picture& bg = Background();
  // Runs over the full width, so the two bottom corners belong to the black row and not to the
  // shadow columns at the sides.
  for (int x = 0; x < 32; ++x) {
    EXPECT_EQ(bg.At(x, 0), kShadow) << "outer top, x " << x;
    EXPECT_EQ(bg.At(x, 31), kBlack) << "bottom row, x " << x;
  }
  // Stops at 30 because row 31 is black from corner to corner.
  for (int y = 0; y <= 30; ++y) {
    EXPECT_EQ(bg.At(0, y), kShadow) << "outer left, y " << y;
    EXPECT_EQ(bg.At(31, y), kShadow) << "outer right, y " << y;
  }
  for (int x = 1; x <= 30; ++x) {
    EXPECT_EQ(bg.At(x, 1), kWhite) << "inner top, x " << x;
    EXPECT_EQ(bg.At(x, 30), kShadow) << "bottom inner row, x " << x;
  }
  // Ends one row before the inner bottom line: pixel (1, 30) is shadow, not white.
  for (int y = 1; y <= 29; ++y) EXPECT_EQ(bg.At(1, y), kWhite) << "inner left, y " << y;
  // Two samples of bare panel. The first lies between the left ticks, which end at x 6, and the
  // track, which starts at x 9. The second, (25, 25), is the point later tests read to learn a
  // panel's plain colour.
  EXPECT_EQ(bg.At(7, 15), kPanel);
  EXPECT_EQ(bg.At(25, 25), kPanel);
}

// The track looks sunken because its light is the reverse of a raised knob's: black on the top and
// left, white on the right and bottom. It spans x 9 to 12 and y 4 to 27.
TEST(ArtTest, BackgroundTrackIsSunken) {
  const Picture& bg = Background();
  EXPECT_EQ(bg.At(9, 4), kBlack);
  EXPECT_EQ(bg.At(12, 27), kWhite);
  // Rows 5 to 26 lie strictly between the top and bottom edges, so each of them shows the same
  // cross-section: panel, black, two shadow pixels, white, panel.
  for (int y = 5; y <= 26; ++y) {
    EXPECT_EQ(bg.At(9, y), kBlack) << "left edge, y " << y;
    EXPECT_EQ(bg.At(12, y), kWhite) << "right edge, y " << y;
    EXPECT_EQ(bg.At(10, y), kShadow) << "inside, y " << y;
    EXPECT_EQ(bg.At(11, y), kShadow) << "inside, y " << y;
    EXPECT_EQ(bg.At(8, y), kPanel) << "left of the track, y " << y;
    EXPECT_EQ(bg.At(13, y), kPanel) << "right of the track, y " << y;
  }
  for (int x = 10; x <= 11; ++x) {
    EXPECT_EQ(bg.At(x, 4), kBlack) << "top edge, x " << x;
    EXPECT_EQ(bg.At(x, 27), kWhite) << "bottom edge, x " << x;
    EXPECT_EQ(bg.At(x, 3), kPanel) << "above the track, x " << x;
    EXPECT_EQ(bg.At(x, 28), kPanel) << "below the track, x " << x;
  }
}

TEST(ArtTest, BackgroundTickMarks) {
  const Picture& bg = Background();
  EXPECT_EQ(bg.At(3, 5), kShadow);
  EXPECT_EQ(bg.At(3, 6), kWhite);
  // Six ticks, four rows apart. Each takes a shadow row with a white row under it, so the tick at
  // 5 fills rows 5 and 6, and row 8 is panel again just above the tick at 9.
  for (int top : {5, 9, 13, 17, 21, 25}) {
    // Four columns on each side of the track, which lies between them at x 9 to 12.
    for (int x : {3, 4, 5, 6, 15, 16, 17, 18}) {
      EXPECT_EQ(bg.At(x, top), kShadow) << x << "," << top;
      EXPECT_EQ(bg.At(x, top + 1), kWhite) << x << "," << top + 1;
      EXPECT_EQ(bg.At(x, top - 1), kPanel) << x << "," << top - 1;
    }
    // The columns just past both ends of each tick, which pin its length to exactly four pixels.
    for (int x : {2, 7, 14, 19}) EXPECT_EQ(bg.At(x, top), kPanel) << "beside a tick " << x;
  }
}

TEST(ArtTest, LetteringStaysInItsArea) {
  const Picture& bg = Background();
  int left_letter = 0, right_letter = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // The same bounds as InSignArea further down. If the lettering moves, both have to change
      // together.
      const bool inside = x >= 20 && x <= 29 && y >= 4 && y <= 9;
      if (bg.At(x, y) != kLettering) continue;
      EXPECT_TRUE(inside) << "lettering at " << x << "," << y;
      (x < 25 ? left_letter : right_letter) += 1;
    }
  }
  EXPECT_GT(left_letter, 0) << "no M";
  EXPECT_GT(right_letter, 0) << "no u";
}

TEST(ArtTest, SmallKnobRows) {
  // Shadow on the top and left, and black on the right and bottom, make the knob look raised. The
  // strings also fix the size at 8 by 3.
  ExpectRows(KnobSmall(), {"dddddddd", "dW.....#", "d#######"});
}

TEST(ArtTest, LargeKnobHalvesGrooveAndBottom) {
  const Picture& k = KnobLarge();
  for (int y = 0; y < 7; ++y) EXPECT_EQ(k.At(16, y), kBlack) << "right edge, y " << y;
  // The groove across the middle: a shadow line, then a groove-coloured one.
  EXPECT_EQ(k.At(0, 2), kGroove);
  for (int x = 1; x < 17; ++x) EXPECT_EQ(k.At(x, 2), kBlack) << x;
  // Stops before x 16, since the black right edge runs through the groove as well.
  for (int x = 0; x < 16; ++x) EXPECT_EQ(k.At(x, 3), kGroove) << x;
  EXPECT_EQ(k.At(0, 6), kShadow);
  for (int x = 1; x < 17; ++x) EXPECT_EQ(k.At(x, 6), kBlack) << "bottom row, x " << x;
  // Both halves are raised: shadow, highlight and face above and below the groove.
  for (int top : {0, 4}) {
    // Comparing whole sets catches both a missing colour and a stray one. Column 16 is left out
    // because its black would add a fourth colour. For top 4 the rows read are 4 and 5.
    std::set<std::uint32_t> half;
    for (int y = top; y < top + 2; ++y)
      for (int x = 0; x < 16; ++x) half.insert(k.At(x, y));
    EXPECT_EQ(half, (std::set<std::uint32_t>{kShadow, kWhite, kPanel})) << "half at " << top;
  }
}

TEST(ArtTest, MuteBoxEdgesAndInside) {
  for (bool ticked : {false, true}) {
    SCOPED_TRACE(ticked ? "ticked" : "empty");
    const Picture& box = MuteBox(ticked);
    // The right column and bottom row take the full ten pixels, corners included. That is why the
    // loops for the outer top and left edges stop at 8.
    for (int i = 0; i < 10; ++i) {
      EXPECT_EQ(box.At(9, i), kBoxFace) << "right edge " << i;
      EXPECT_EQ(box.At(i, 9), kBoxFace) << "bottom edge " << i;
    }
    for (int i = 0; i < 9; ++i) {
      EXPECT_EQ(box.At(i, 0), kGroove) << "outer top " << i;
      EXPECT_EQ(box.At(0, i), kGroove) << "outer left " << i;
    }
    // The inner edge starts one pixel in and also ends at 8, which leaves a 7 by 7 inside from 2
    // to 8.
    for (int i = 1; i < 9; ++i) {
      EXPECT_EQ(box.At(i, 1), kLettering) << "inner top " << i;
      EXPECT_EQ(box.At(1, i), kLettering) << "inner left " << i;
    }
    int black = 0;
    for (int y = 2; y < 9; ++y) {
      for (int x = 2; x < 9; ++x) {
        const std::uint32_t p = box.At(x, y);
        // Black is accepted only in the ticked box, so the empty one has to be white throughout
        // its inside.
        EXPECT_TRUE(p == kWhite || (ticked && p == kBlack)) << x << "," << y;
        black += p == kBlack;
      }
    }
    if (ticked) {
      // At least 10 of the 49 inside pixels. The shape of the tick is left open.
      EXPECT_GE(black, 10) << "the tick is too thin to see";
    }
  }
}

// The cell of one digit of a glyph, as a string of 'x' (black) and '.' (panel).
std::string DigitCell(const Picture& glyph, int left) {
  // Gives 18 characters, six rows of three, that do not depend on where the cell lies. Cells from
  // the tens place (left 1) and the units place (left 5) can therefore be compared directly.
  std::string cell;
  for (int y = 1; y <= 6; ++y)
    for (int x = left; x < left + 3; ++x) cell += glyph.At(x, y) == kBlack ? 'x' : '.';
  return cell;
}

TEST(ArtTest, GlyphsHoldTwoDigitsInTheirCells) {
  for (int level = 0; level <= 20; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const Picture& g = LevelGlyph(level);
    for (int y = 0; y < g.height; ++y) {
      for (int x = 0; x < g.width; ++x) {
        const std::uint32_t p = g.At(x, y);
        // Rows 1 to 6 with columns 1 to 3 and 5 to 7. Columns 0, 4 and 8 and rows 0 and 7 form a
        // clear margin around and between the digits.
        const bool in_cell = y >= 1 && y <= 6 && ((x >= 1 && x <= 3) || (x >= 5 && x <= 7));
        // Clear around the digits: they stand on whichever panel is under them.
        EXPECT_TRUE(p == 0 || (in_cell && p == kBlack)) << x << "," << y;
      }
    }
    // Holds below ten as well: level 7 is drawn with a leading zero, so its tens cell is never
    // blank.
    EXPECT_NE(DigitCell(g, 1).find('x'), std::string::npos) << "no tens digit";
    EXPECT_NE(DigitCell(g, 5).find('x'), std::string::npos) << "no units digit";
  }
}

TEST(ArtTest, GlyphsDrawEachDigitAlikeAndDifferFromEachOther) {
  // A digit looks the same in the tens and the units place, and in every glyph.
  for (int level = 0; level <= 20; ++level) {
    // The units cell of glyphs 0 to 9 serves as the reference for each digit. For level 17, the
    // tens cell must match the units cell of glyph 1, and the units cell that of glyph 7.
    EXPECT_EQ(DigitCell(LevelGlyph(level), 1), DigitCell(LevelGlyph(level / 10), 5)) << level;
    EXPECT_EQ(DigitCell(LevelGlyph(level), 5), DigitCell(LevelGlyph(level % 10), 5)) << level;
  }
  // Without this check, the comparisons above would also pass if all digits shared one shape.
  std::set<std::string> digits;
  for (int d = 0; d <= 9; ++d) digits.insert(DigitCell(LevelGlyph(d), 5));
  EXPECT_EQ(digits.size(), 10u) << "two digits look alike";
  std::set<std::string> glyphs;
  for (int level = 0; level <= 20; ++level) {
    // Tens and units cells joined into one key, so 12 and 20 differ even though both contain a 2.
    glyphs.insert(DigitCell(LevelGlyph(level), 1) + DigitCell(LevelGlyph(level), 5));
  }
  EXPECT_EQ(glyphs.size(), 21u) << "two glyphs look alike";
}

TEST(ArtTest, HandCursor) {
  const Picture& hand = HandCursor();
  EXPECT_EQ(kCursorHotX, 12);
  EXPECT_EQ(kCursorHotY, 1);
  // The shift leaves only the alpha byte, which must be full at the hot spot.
  EXPECT_EQ(hand.At(kCursorHotX, kCursorHotY) >> 24, 0xFFu) << "hot spot is transparent";
  EXPECT_EQ(hand.At(kCursorHotX, 0), 0u) << "the fingertip should end at the hot spot";
  EXPECT_EQ(hand.At(0, 0), 0u);
  EXPECT_EQ(hand.At(31, 31), 0u);
  // A pixel is either exactly 0 or fully opaque. Partial transparency fails, and so does a clear
  // pixel that still carries a colour.
  for (std::uint32_t c : Colours(hand)) EXPECT_TRUE(c == 0 || c >> 24 == 0xFF) << std::hex << c;
}

TEST(ArtTest, PalettesFitTheirFormats) {
  // 16 colours are what a 4-bit palette can index and 256 what an 8-bit one can. Clear pixels use
  // up one of the entries counted here.
  EXPECT_LE(Colours(HandCursor()).size(), 16u);
  EXPECT_LE(Colours(WindowIcon()).size(), 16u);
  EXPECT_LE(Colours(AboutImage()).size(), 256u);
  // An exact set, so the icon has no clear pixels: 0 would show up as a third colour.
  EXPECT_EQ(Colours(WindowIcon()), (std::set<std::uint32_t>{kBlack, kDarkRed}));
}

TEST(ArtTest, WindowIconIsADottedFrameOnBlack) {
  const Picture& icon = WindowIcon();
  int red = 0, gaps_on_frame = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const bool is_red = icon.At(x, y) == kDarkRed;
      red += is_red;
      // The middle stays black; only the frame carries dots.
      if (x > 4 && x < 27 && y > 4 && y < 27) {
        EXPECT_FALSE(is_red) << x << "," << y;
      }
    }
  }
  // Looks along the top line of the frame only, 28 pixels from x 2 to 29, of which more than five
  // must not be red.
  for (int x = 2; x <= 29; ++x) gaps_on_frame += icon.At(x, 2) != kDarkRed;
  EXPECT_GT(red, 20);
  EXPECT_GT(gaps_on_frame, 5) << "the frame should be dotted, not solid";
}

// Rebuilds the expected picture from the parts already tested and compares it pixel by pixel, so a
// change to the panel, knob, box or glyph has to show up in the about image too.
TEST(ArtTest, AboutImageIsTheWidgetAtLevelTwenty) {
  const Picture& about = AboutImage();
  struct Control {
    const Picture& picture;
    int left, top;
  };
  // The places are offsets within the panel. The knob's top at 4 is level with the top edge of the
  // track, and the three rectangles do not overlap.
  const Control controls[] = {
      {KnobLarge(), 2, 4}, {MuteBox(false), 20, 11}, {LevelGlyph(20), 21, 21}};
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      std::uint32_t expected = Background().At(x, y);
      for (const Control& control : controls) {
        // Shifts the panel's coordinates into the control's own. At (22, 22) the glyph is asked
        // for (1, 1) and the knob for (20, 18), which lies outside it and gives 0, so the
        // background stays.
        const std::uint32_t p = control.picture.At(x - control.left, y - control.top);
        if (p != 0) expected = p;
      }
      EXPECT_EQ(about.At(x, y), expected) << x << "," << y;
    }
  }
  EXPECT_EQ(about.At(20, 4), kLettering) << "the letters Mu";
}

// Where the output's panel has its lettering and the microphone's its microphone.
bool InSignArea(int x, int y) {
  // Has to cover all the lettering: a lettering pixel outside these bounds would enter the colour
  // mapping in the next test and be compared as part of the panel.
  return x >= 20 && x <= 29 && y >= 4 && y <= 9;
}

TEST(ArtTest, MicrophonePanelsAreTheOutputsPanelRecoloured) {
  // Outside the sign, each colour of the output's panel becomes one colour of
  // the microphone's and no two become the same: bevel, track and tick marks
  // keep their shapes and places, only the tint differs.
  for (const bool muted : {false, true}) {
    SCOPED_TRACE(muted ? "muted" : "sound on");
    const Picture& mic = MicrophonePanel(muted);
    std::map<std::uint32_t, std::uint32_t> recoloured;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        if (InSignArea(x, y)) continue;
        // emplace keeps the first partner found for a colour and returns that entry on later
        // visits. The comparison below then fails as soon as one output colour maps to two
        // microphone colours.
        const auto [at, added] = recoloured.emplace(Background().At(x, y), mic.At(x, y));
        EXPECT_EQ(at->second, mic.At(x, y)) << x << "," << y;
        EXPECT_EQ(mic.At(x, y) >> 24, 0xFFu) << x << "," << y;
      }
    }
    // If two output colours shared a partner, this set would be smaller than the map.
    std::set<std::uint32_t> images;
    for (const auto& [from, to] : recoloured) images.insert(to);
    EXPECT_EQ(images.size(), recoloured.size()) << "two of the output's colours became one";
    EXPECT_EQ(recoloured.at(kBlack), kBlack) << "the track's dark edge and bottom row";
    EXPECT_NE(recoloured.at(kPanel), kPanel) << "no tint of its own";
  }
  // Sound on, muted and the output's: three panels that differ at a glance.
  const std::set<std::uint32_t> plains{Background().At(25, 25), MicrophonePanel(false).At(25, 25),
                                       MicrophonePanel(true).At(25, 25)};
  EXPECT_EQ(plains.size(), 3u);
}

// Relative luminance, 0 (black) to 1 (white), of an opaque colour.
double Luminance(std::uint32_t argb) {
  double sum = 0;
  // Red, green and blue with their weights, which add up to 1, so white gives 1. Alpha is ignored.
  // The first entry has to name std::pair, because the type of the other two is taken from it.
  for (const auto& [shift, weight] : {std::pair{16, 0.2126}, {8, 0.7152}, {0, 0.0722}}) {
    const double c = static_cast<double>((argb >> shift) & 0xFF) / 255.0;
    // Undoes the sRGB curve before weighting, with the straight segment for very dark values.
    // kPanel comes out at about 0.57.
    sum += weight * (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
  }
  return sum;
}

TEST(ArtTest, EveryPanelKeepsTheBlackDigitsReadable) {
  // The glyph's ground is clear, so its black digits stand on the panel itself.
  struct Case {
    const char* name;
    const Picture& panel;
  };
  for (const Case& c : {Case{"output", Background()}, Case{"microphone", MicrophonePanel(false)},
                        Case{"muted", MicrophonePanel(true)}}) {
    // The contrast ratio with 0.05 added on both sides, so black does not divide by zero. Black is
    // 0, so a ratio of 3 needs a panel luminance of at least 0.10; kPanel reaches about 12.
    const double contrast = (Luminance(c.panel.At(25, 25)) + 0.05) / (Luminance(kBlack) + 0.05);
    EXPECT_GE(contrast, 3.0) << c.name;
  }
  // Muted turns the panel dark; sound on keeps it light.
  EXPECT_LT(Luminance(MicrophonePanel(true).At(25, 25)),
            Luminance(MicrophonePanel(false).At(25, 25)) / 2);
}

TEST(ArtTest, MicrophoneSignStandsWhereTheLetteringIs) {
  // The sign is drawn in colours of its own, in the sign's area only; the
  // output's lettering colour is gone.
  for (const bool muted : {false, true}) {
    SCOPED_TRACE(muted ? "muted" : "sound on");
    const Picture& mic = MicrophonePanel(muted);
    // Read outside the sign's area, so it is the bare panel that the sign's pixels are told apart
    // from.
    const std::uint32_t plain = mic.At(25, 25);
    std::map<std::uint32_t, int> sign;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        // Collects whatever differs from the bare panel inside the area. The number of keys is
        // then the number of colours the sign uses.
        if (InSignArea(x, y) && mic.At(x, y) != plain) ++sign[mic.At(x, y)];
        EXPECT_NE(mic.At(x, y), kLettering) << x << "," << y;
      }
    }
    for (const auto& [colour, count] : sign) {
      EXPECT_EQ(Colours(Background()).count(colour), 0u) << std::hex << colour;
    }
    // The capsule, stem and base down the middle; the cradle's curve under the capsule.
    for (int y : {4, 5, 6, 8, 9}) EXPECT_NE(mic.At(24, y), plain) << "middle, y " << y;
    EXPECT_NE(mic.At(23, 7), plain);
    EXPECT_NE(mic.At(26, 7), plain);
    EXPECT_EQ(sign.size(), muted ? 2u : 1u) << "the microphone, and while muted its stroke";
  }
  // Muted, a red stroke crosses the microphone from its top left to its bottom right.
  const Picture& muted = MicrophonePanel(true);
  // Tests for a range rather than one exact shade: strong red with green and blue both under half.
  const auto red = [&](int x, int y) {
    const std::uint32_t p = muted.At(x, y);
    return ((p >> 16) & 0xFF) >= 192 && ((p >> 8) & 0xFF) < 128 && (p & 0xFF) < 128;
  };
  EXPECT_TRUE(red(20, 4));
  EXPECT_TRUE(red(24, 6));
  EXPECT_TRUE(red(29, 9));
  // The two other corners must stay free of red, which fixes the direction of the stroke.
  EXPECT_FALSE(red(29, 4));
  EXPECT_FALSE(red(20, 9));
}

TEST(ArtTest, MicrophonePanelsArePlainUnderTheBoxAndTheGlyph) {
  for (const bool muted : {false, true}) {
    const Picture& mic = MicrophonePanel(muted);
    // This rectangle is exactly what the two controls cover: the box at rows 11 to 20 and the
    // glyph at 21 to 28, both reaching x 29. The glyph is clear around its digits, so any pattern
    // here would show through.
    for (int y = 11; y <= 28; ++y) {
      for (int x = 20; x <= 29; ++x) EXPECT_EQ(mic.At(x, y), mic.At(25, 25)) << x << "," << y;
    }
  }
}

TEST(ArtTest, OnAirFrameIsALitRingAroundAClearMiddle) {
  const Picture& frame = OnAirFrame();
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const std::uint32_t p = frame.At(x, y);
      // Two pixels wide on each side: 0 and 1, and 30 and 31.
      const bool ring = x < 2 || y < 2 || x > 29 || y > 29;
      if (!ring) {
        EXPECT_EQ(p, 0u) << "inside the frame, " << x << "," << y;
        continue;
      }
      const std::uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      EXPECT_EQ(p >> 24, 0xFFu) << x << "," << y;
      EXPECT_GE(r, 192u) << x << "," << y;
      // Green and blue must stay below three fifths of red, in whole numbers to avoid rounding.
      // With r at 255, 152 passes (760 < 765) and 153 does not.
      EXPECT_LT(std::max(g, b) * 5, r * 3) << "not red at " << x << "," << y;
    }
  }
  // The outer ring is the lamp itself; the inner one is lit on the top and
  // left and shaded on the bottom and right, like the panel's bevel.
  EXPECT_EQ(frame.At(0, 0), Rgb(255, 0, 0));
  EXPECT_EQ(frame.At(31, 31), Rgb(255, 0, 0));
  // Compares the blue byte, since red is high all around the ring and says little about light and
  // shade.
  EXPECT_GT(frame.At(10, 1) & 0xFF, frame.At(10, 30) & 0xFF);
  EXPECT_GT(frame.At(1, 10) & 0xFF, frame.At(30, 10) & 0xFF);
  EXPECT_EQ(Colours(frame).size(), 4u) << "lamp, lit edge, shaded edge, clear";
}

}  // namespace
}  // namespace sorami::art
