/*
 * Checks the conversion between the standard 0 to 65535 volume scale and an element's own range,
 * and the scaling of several channels to a new loudest value. StandardToElement is the write and
 * ElementToStandard the read. The read truncates, so the write has to pick an element value whose
 * read does not fall below what was asked. The level test compares whole widget steps, the tests
 * after it single units, and the tables cover limits and channel balance.
 */
#include "mixer/volume_scale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace sorami {
namespace {

// With both limits as a range, max - min is 2^64 - 1, which does not fit a signed 64-bit integer.
constexpr std::int64_t kI64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kI64Max = std::numeric_limits<std::int64_t>::max();

struct Range {
  std::int64_t min, max;
};

std::int32_t RoundTrip(std::int64_t standard, Range r) {
  return ElementToStandard(StandardToElement(standard, r.min, r.max), r.min, r.max);
}

// The widget writes level * step and takes level = raw / step with truncation.
TEST(VolumeScale, EveryLevelReadsBackAsItself) {
  // The step truncates to 3276, so level 20 writes 65520. In 0..100, level 1 must become element
  // 5, which reads back as 3276; element 4 would read 2621 and show level 0.
  constexpr std::int32_t kStep = 65535 / 20;
  for (const Range r :
       {Range{0, 100}, Range{0, 255}, Range{0, 65535}, Range{0, 65536}, Range{0, 87},
        Range{-10239, 0}, Range{-100, 100}, Range{kI64Min, kI64Max}}) {
    for (std::int32_t level = 0; level <= 20; ++level) {
      EXPECT_EQ(RoundTrip(level * kStep, r) / kStep, level)
          << "range " << r.min << ".." << r.max << " level " << level;
    }
  }
}

// A range is exact once its span reaches 65535. The span of 0..65534 is one short: its 65535
// values cannot tell 65536 standard values apart, so two of them must share one.
TEST(VolumeScale, WideRangesReadBackExactlyAndNarrowOnesNeverLower) {
  struct Case {
    Range range;
    bool exact;
  };
  for (const Case& c :
       {Case{{0, 65535}, true}, Case{{0, 65536}, true}, Case{{-50, 65485}, true},
        Case{{0, 1'000'000}, true}, Case{{-2147483648LL, 2147483647LL}, true},
        Case{{kI64Min, kI64Max}, true}, Case{{0, 100}, false}, Case{{0, 255}, false},
        Case{{0, 87}, false}, Case{{0, 1}, false}, Case{{0, 65534}, false}}) {
    const Range r = c.range;
    for (std::int64_t x = 0; x <= kStandardVolumeMax; ++x) {
      const std::int64_t e = StandardToElement(x, r.min, r.max);
      ASSERT_GE(e, r.min) << r.min << ".." << r.max << " x=" << x;
      ASSERT_LE(e, r.max) << r.min << ".." << r.max << " x=" << x;
      const std::int32_t back = ElementToStandard(e, r.min, r.max);
      if (c.exact) {
        ASSERT_EQ(back, x) << r.min << ".." << r.max;
      } else {
        // Narrow ranges may only err upwards: in 0..1 a request of 1 must become element 1, which
        // reads back as 65535, because element 0 would read 0.
        ASSERT_GE(back, x) << r.min << ".." << r.max;
      }
    }
  }
}

// The read is floor((e - min) * 65535 / (max - min)) for every element value.
TEST(VolumeScale, ReadIsTheFloorOfTheLinearMapping) {
  for (const Range r : {Range{0, 87}, Range{0, 255}, Range{-6000, 0}, Range{3, 70000}}) {
    for (std::int64_t e = r.min; e <= r.max; ++e) {
      // The product needs 64 bits: in 3..70000 it reaches 69997 * 65535, about 4.6 billion.
      ASSERT_EQ(ElementToStandard(e, r.min, r.max), (e - r.min) * 65535 / (r.max - r.min))
          << r.min << ".." << r.max << " e=" << e;
    }
  }
}

TEST(VolumeScale, ClampsAndSurvivesDegenerateRanges) {
  struct Case {
    std::int64_t standard, min, max, element;
  };
  // Values outside the scale stop at the nearer end of the range. An empty or reversed range, such
  // as 7..7 or 9..2, gives its min.
  for (const Case& c : {Case{-1, 0, 255, 0}, Case{65536, 0, 255, 255}, Case{kI64Max, -5, 5, 5},
                        Case{kI64Min, -5, 5, -5}, Case{40000, 7, 7, 7}, Case{40000, 9, 2, 9}}) {
    EXPECT_EQ(StandardToElement(c.standard, c.min, c.max), c.element)
        << c.standard << " in " << c.min << ".." << c.max;
  }
  struct Read {
    std::int64_t element, min, max;
    std::int32_t standard;
  };
  // In a range without a span the read is 0, even for an element that stands exactly on it, so
  // nothing is divided by zero.
  for (const Read& c : {Read{-1, 0, 255, 0}, Read{256, 0, 255, 65535}, Read{kI64Max, 0, 10, 65535},
                        Read{kI64Min, 0, 10, 0}, Read{7, 7, 7, 0}, Read{5, 9, 2, 0}}) {
    EXPECT_EQ(ElementToStandard(c.element, c.min, c.max), c.standard)
        << c.element << " in " << c.min << ".." << c.max;
  }
}

// A write to an element with a balance: the loudest lands on the target exactly.
TEST(VolumeScale, AWriteScalesEachChannelAndKeepsTheBalance) {
  // Shares are measured from min. For {-40, -10} above -100 they are 60 and 90; the target -20 has
  // a share of 80, so the first channel gets 60 * 80 / 90 = 53, which is -47.
  const struct {
    std::vector<std::int64_t> before;
    std::int64_t target, min;
    std::vector<std::int64_t> after;
  } cases[] = {
      {{65536, 32768}, 16384, 0, {16384, 8192}},   // right stays half of left
      {{20000, 40000}, 65536, 0, {32768, 65536}},  // louder on the right
      {{3, 7}, 7, 0, {3, 7}},                      // as it was: nothing changes
      {{3, 7}, 1, 0, {0, 1}},                      // 3/7 of 1, to the nearest
      {{0, 0}, 500, 0, {500, 500}},                // silent: no balance to keep
      {{-40, -10}, -20, -100, {-47, -20}},         // shares above the bottom of the range
      {{-100, -100}, -100, -100, {-100, -100}},
      {{12, 12, 6, 0, 12, 3}, 4, 0, {4, 4, 2, 0, 4, 1}},
  };
  for (const auto& c : cases) {
    // The scaling works in place, so it gets a copy of the constant case.
    std::vector<std::int64_t> channels = c.before;
    ScaleLoudestTo(channels, c.target, c.min);
    EXPECT_EQ(channels, c.after) << "target " << c.target;
  }
}

}  // namespace
}  // namespace sorami
