#include "shell/beside_place.h"

#include <charconv>

namespace sorami {

namespace {

// Far past any desktop, and far from int's ends, so that placing beside it
// cannot overflow.
constexpr int kFarthest = 1 << 20;

std::optional<int> Coordinate(std::string_view text) {
  // from_chars takes a minus sign but no plus and no blank.
  if (text.empty() || text.size() > 8) return std::nullopt;
  int value = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end || value < -kFarthest || value > kFarthest) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::string BesidePlaceText(PixelPoint topLeft) {
  return std::to_string(topLeft.x) + "," + std::to_string(topLeft.y);
}

std::optional<PixelPoint> ParseBesidePlace(std::string_view text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::optional<int> x = Coordinate(text.substr(0, comma));
  const std::optional<int> y = Coordinate(text.substr(comma + 1));
  if (!x || !y) return std::nullopt;
  return PixelPoint{*x, *y};
}

}  // namespace sorami
