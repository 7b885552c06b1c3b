#include "mixer/endpoint_scale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace sorami {
namespace {

// The widget writes level x 3276 and derives the level from what it reads, so a
// value that came back one unit low would show the level below.
TEST(EndpointScale, EveryValueReadsBackAsWritten) {
  for (std::int32_t level = 0; level <= 20; ++level) {
    EXPECT_EQ(EndpointScalarToValue(ValueToEndpointScalar(level * 3276)), level * 3276)
        << "level " << level;
  }
  for (std::int32_t value = 0; value <= kEndpointVolumeMax; ++value) {
    ASSERT_EQ(EndpointScalarToValue(ValueToEndpointScalar(value)), value);
  }
}

TEST(EndpointScale, EndsAreExact) {
  EXPECT_EQ(ValueToEndpointScalar(0), 0.0f);
  EXPECT_EQ(ValueToEndpointScalar(kEndpointVolumeMax), 1.0f);
  EXPECT_EQ(EndpointScalarToValue(0.0f), 0);
  EXPECT_EQ(EndpointScalarToValue(1.0f), kEndpointVolumeMax);
  // A level the endpoint chose itself (another program, the system's slider) rounds.
  EXPECT_EQ(EndpointScalarToValue(0.5f), 32768);
  EXPECT_EQ(EndpointScalarToValue(0.49999f), 32767);
}

TEST(EndpointScale, OutOfRangeIsClamped) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct ValueCase {
    std::int32_t value;
    float scalar;
  };
  for (const ValueCase c :
       {ValueCase{-1, 0.0f}, ValueCase{std::numeric_limits<std::int32_t>::min(), 0.0f},
        ValueCase{65536, 1.0f}, ValueCase{std::numeric_limits<std::int32_t>::max(), 1.0f}}) {
    EXPECT_EQ(ValueToEndpointScalar(c.value), c.scalar) << "value " << c.value;
  }
  struct ScalarCase {
    float scalar;
    std::int32_t value;
  };
  for (const ScalarCase c :
       {ScalarCase{-0.25f, 0}, ScalarCase{-kInf, 0}, ScalarCase{1.5f, kEndpointVolumeMax},
        ScalarCase{kInf, kEndpointVolumeMax},
        ScalarCase{std::numeric_limits<float>::quiet_NaN(), 0}}) {
    EXPECT_EQ(EndpointScalarToValue(c.scalar), c.value) << "scalar " << c.scalar;
  }
}

}  // namespace
}  // namespace sorami
