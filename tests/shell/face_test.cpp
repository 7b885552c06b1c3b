// The face both window layers put on screen: its size at each scale, every
// element at its place over the panel, and the same colours in either byte order.
#include "shell/face.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "shell/art/art.h"
#include "shell/pixel_repeat.h"
#include "shell/widget_layout.h"
#include "tests/support/display_models.h"

namespace sorami {
namespace {

using testing::ModelAt;

// Every pixel of the picture fills its whole scale x scale block of the face.
void ExpectPictureAt(const Face& face, int scale, const art::Picture& picture, int left, int top,
                     const char* what) {
  // An empty picture would run through the loops without one comparison and count as a match, so
  // it fails here. The assertion leaves only this helper, and the calling test goes on.
  ASSERT_GT(picture.width, 0) << what;
  // Counts mismatched device pixels, so a picture pixel wrong all over at scale 3 adds nine.
  int wrong = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const std::uint32_t want = picture.At(x, y);
      // A picture pixel whose top byte is 0 is transparent: what lies under it shows, so there is
      // nothing to compare. Parts of a picture past the right or bottom edge of the face are
      // skipped too.
      if ((want >> 24) == 0 || left + x >= kFaceSize || top + y >= kFaceSize) continue;
      for (int dy = 0; dy < scale; ++dy) {
        for (int dx = 0; dx < scale; ++dx) {
          // With left 2, x 1, scale 3 and dx 2 the device column is (2 + 1) * 3 + 2 = 11, the last
          // column of that face pixel's block.
          const int fx = (left + x) * scale + dx, fy = (top + y) * scale + dy;
          // The count rises only on a mismatch because && evaluates it second. The first three are
          // reported one by one, and the check after the loops fails for the rest.
          if (face.At(fx, fy) != want && ++wrong <= 3) {
            ADD_FAILURE() << what << " at " << x << "," << y << " (device " << fx << "," << fy
                          << "): " << std::hex << face.At(fx, fy) << " instead of " << want;
          }
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0) << what;
}

// One state of the widget and the scale to draw it at. The test runs it in both pixel layouts.
struct FaceCase {
  int level;
  KnobSize knob;
  bool muted;
  int scale;
};

TEST(Face, EachElementAtItsPlaceAtEachScale) {
  const std::vector<FaceCase> cases{
      {0, KnobSize::Small, false, 1}, {20, KnobSize::Large, false, 1},
      {0, KnobSize::Large, true, 1},  {20, KnobSize::Small, true, 1},
      {0, KnobSize::Small, true, 2},  {20, KnobSize::Large, false, 2},
      {13, KnobSize::Large, true, 2}, {7, KnobSize::Small, false, 3},
  };
  for (const FaceCase& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "level " << c.level << ", " << (c.knob == KnobSize::Small ? "small" : "large")
                 << (c.muted ? ", muted" : "") << ", scale " << c.scale);
    const DisplayModel model = ModelAt(c.level, c.knob, c.muted);
    // The expectations are the same for both layouts, because At is expected to give one colour
    // value however the bytes are stored.
    for (const PixelLayout layout : {PixelLayout::Rgb, PixelLayout::Bgrx}) {
      const Face face = ComposeFace(model, c.scale, layout);
      const int depth = layout == PixelLayout::Rgb ? 3 : 4;
      // These three are assertions since the later checks read pixels by coordinates, which makes
      // sense only for a buffer of this size with no padding between rows.
      ASSERT_EQ(face.side, kFaceSize * c.scale);
      ASSERT_EQ(face.depth(), depth);
      ASSERT_EQ(face.pixels.size(), static_cast<std::size_t>(face.side * face.side * depth));

      const Rect knob = KnobRect(model);
      // The knob rises one face pixel per level: its top is at 24 for level 0 and at 4 for level
      // 20.
      EXPECT_EQ(knob.top, 24 - c.level);
      ExpectPictureAt(face, c.scale,
                      c.knob == KnobSize::Small ? art::KnobSmall() : art::KnobLarge(), knob.left,
                      knob.top, "knob");
      ExpectPictureAt(face, c.scale, art::MuteBox(c.muted), kMuteBoxRect.left, kMuteBoxRect.top,
                      "mute box");
      ExpectPictureAt(face, c.scale, art::LevelGlyph(c.level), kGlyphRect.left, kGlyphRect.top,
                      "glyph");
      // The panel shows wherever no element is: the corners, above and below the knob.
      for (const auto& [x, y] :
           std::vector<std::pair<int, int>>{{0, 0},
                                            {31, 31},
                                            {25, 2},
                                            {knob.left, knob.top - 1},
                                            {knob.left, knob.top + knob.height}}) {
        // Where the panel picture is itself transparent, the face must show kFillColour, so the
        // expected colour is chosen by the picture's top byte.
        const std::uint32_t panel = art::Background().At(x, y);
        EXPECT_EQ(face.At(x * c.scale, y * c.scale), (panel >> 24) != 0 ? panel : kFillColour)
            << x << "," << y;
        // Compares the last device pixel of the block with its first, which shows the panel is
        // enlarged like the elements. At scale 1 both are the same pixel.
        EXPECT_EQ(face.At(x * c.scale + c.scale - 1, y * c.scale + c.scale - 1),
                  face.At(x * c.scale, y * c.scale))
            << x << "," << y;
      }
    }
  }
}

TEST(Face, ByteOrderIsTheWindowLayersOwn) {
  const DisplayModel model = ModelAt(20, KnobSize::Large, false);
  const Face rgb = ComposeFace(model, 1, PixelLayout::Rgb);
  const Face bgrx = ComposeFace(model, 1, PixelLayout::Bgrx);
  for (int y = 0; y < kFaceSize; ++y) {
    for (int x = 0; x < kFaceSize; ++x) {
      const std::uint32_t colour = rgb.At(x, y);
      ASSERT_EQ(bgrx.At(x, y), colour) << x << "," << y;
      // Index of the pixel in row order, not of its byte. It is multiplied by 3 or 4 below to
      // reach the pixel's first byte in either layout.
      const std::size_t at = static_cast<std::size_t>(y * kFaceSize + x);
      // The colour value holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, and each
      // cast keeps just the low byte of the shifted value.
      const auto red = static_cast<unsigned char>(colour >> 16),
                 green = static_cast<unsigned char>(colour >> 8),
                 blue = static_cast<unsigned char>(colour);
      ASSERT_EQ(rgb.pixels[at * 3], red);
      ASSERT_EQ(rgb.pixels[at * 3 + 1], green);
      ASSERT_EQ(rgb.pixels[at * 3 + 2], blue);
      ASSERT_EQ(bgrx.pixels[at * 4], blue);
      ASSERT_EQ(bgrx.pixels[at * 4 + 1], green);
      ASSERT_EQ(bgrx.pixels[at * 4 + 2], red);
      // The fourth byte is expected to be 0, not the top byte of the colour.
      ASSERT_EQ(bgrx.pixels[at * 4 + 3], 0);
    }
  }
  // Positions outside the face read as 0 on either axis. Since the picture helper compares only
  // colours with a nonzero top byte, such a read can never pass for a matching pixel.
  EXPECT_EQ(rgb.At(-1, 0), 0u);
  EXPECT_EQ(rgb.At(0, kFaceSize), 0u);
}

TEST(Face, ScalesRepeatTheFacePixelForPixel) {
  const DisplayModel model = ModelAt(9, KnobSize::Small, true);
  // The face at scale 1 is the reference: larger ones must equal its bytes with each pixel
  // repeated across and down, so no scale has artwork of its own.
  const Face one = ComposeFace(model, 1, PixelLayout::Rgb);
  for (const int scale : {2, 3}) {
    EXPECT_EQ(ComposeFace(model, scale, PixelLayout::Rgb).pixels,
              RepeatPixels(one.pixels, kFaceSize, kFaceSize, 3, scale))
        << scale;
  }
  EXPECT_EQ(ComposeFace(model, 0, PixelLayout::Rgb).pixels, one.pixels);  // below 1 counts as 1
}

TEST(Face, PanelWhereNoBoxOrGlyphShows) {
  // A level the scale has no glyph for, and neither box shown.
  DisplayModel model = ModelAt(25, KnobSize::Small, false);
  // Index 1 is the muted box, and index 0 is the other one. Hiding both is a state that ModelAt
  // does not give, so the test sets it by hand.
  model.muteBoxVisible = {false, false};
  const Face face = ComposeFace(model, 1, PixelLayout::Rgb);
  for (const Rect& area : {kMuteBoxRect, kGlyphRect}) {
    for (int y = area.top; y < area.top + area.height; ++y) {
      for (int x = area.left; x < area.left + area.width; ++x) {
        EXPECT_EQ(face.At(x, y), art::Background().At(x, y)) << x << "," << y;
      }
    }
  }
}

TEST(Face, CacheComposesAgainOnlyWhenTheModelOrScaleChanged) {
  FaceCache cache(PixelLayout::Bgrx);
  const DisplayModel at5 = ModelAt(5, KnobSize::Large, false);
  const Face& first = cache.For(at5, 1);
  // The result is compared before the next call, because For hands out the cache's own face and a
  // later call with another model or scale may replace what it holds.
  EXPECT_EQ(first.pixels, ComposeFace(at5, 1, PixelLayout::Bgrx).pixels);
  // The buffer's address is kept so that the repeated call can be seen to return the same buffer,
  // which equal pixels alone would not show.
  const unsigned char* composed = first.pixels.data();
  EXPECT_EQ(cache.For(at5, 1).pixels.data(), composed);  // a repaint composes nothing

  const DisplayModel muted = ModelAt(5, KnobSize::Large, true);
  EXPECT_EQ(cache.For(muted, 1).pixels, ComposeFace(muted, 1, PixelLayout::Bgrx).pixels);
  // One input changes at a time: first the model, then the scale, then the model again at the new
  // scale. A cache that compared only one of the two would return a stale face in one of these
  // steps.
  EXPECT_EQ(cache.For(muted, 2).pixels, ComposeFace(muted, 2, PixelLayout::Bgrx).pixels);
  EXPECT_EQ(cache.For(muted, 2).side, 2 * kFaceSize);
  EXPECT_EQ(cache.For(at5, 2).pixels, ComposeFace(at5, 2, PixelLayout::Bgrx).pixels);
}

}  // namespace
}  // namespace sorami
