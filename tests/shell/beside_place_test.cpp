// The opener's place as the microphone's widget reads it from its environment.
#include "shell/beside_place.h"

#include <gtest/gtest.h>

#include <limits>

namespace sorami {
namespace {

// Checks the reader against a table of texts, then the writer and reader together, so a change to
// the format in only one of them fails.
TEST(BesidePlaceTest, TwoWholeNumbersOrNothing) {
  struct Case {
    const char* text;
    std::optional<PixelPoint> place;
  };
  // The limit itself is accepted: 1048576 passes and 1048577 does not. The 20-digit number does
  // not fit in 64 bits and must be refused rather than wrapped or clamped.
  const Case cases[] = {
      {"100,200", PixelPoint{100, 200}},
      {"0,0", PixelPoint{0, 0}},
      {"-1920,-5", PixelPoint{-1920, -5}},
      {"1048576,7", PixelPoint{1048576, 7}},
      {"", std::nullopt},
      {"100", std::nullopt},
      {"100,", std::nullopt},
      {",200", std::nullopt},
      {"100,200,3", std::nullopt},
      {" 100,200", std::nullopt},
      {"100, 200", std::nullopt},
      {"100,200\n", std::nullopt},
      {"+100,200", std::nullopt},
      {"1e3,2", std::nullopt},
      {"1.5,2", std::nullopt},
      {"0x10,2", std::nullopt},
      {"1048577,0", std::nullopt},
      {"99999999999999999999,0", std::nullopt},
      {"--1,0", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseBesidePlace(c.text), c.place) << c.text;
  }
  // Mixed signs, zero, and both ends of the accepted range must survive being written and read.
  for (const PixelPoint place : {PixelPoint{3, 4}, PixelPoint{-1024, 768}, PixelPoint{0, -7},
                                 PixelPoint{1048576, -1048576}}) {
    EXPECT_EQ(ParseBesidePlace(BesidePlaceText(place)), place);
  }
  // Beyond any desktop it is still written whole, and read as no place.
  constexpr int kLeast = std::numeric_limits<int>::min();
  // The least int has no positive counterpart, so a writer that negated it first would overflow.
  EXPECT_EQ(BesidePlaceText({kLeast, kLeast}), "-2147483648,-2147483648");
  EXPECT_EQ(BesidePlaceText({std::numeric_limits<int>::max(), 0}), "2147483647,0");
  EXPECT_EQ(ParseBesidePlace(BesidePlaceText({kLeast, 0})), std::nullopt);
}

}  // namespace
}  // namespace sorami
