#include "shell/beside_position.h"

#include <charconv>
#include <cstdint>
#include <iterator>

namespace sorami {

namespace {

// One coordinate filling TEXT exactly; from_chars takes no plus and no blanks.
std::optional<int> Coordinate(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::int16_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace

std::string BesideText(PixelPoint other) {
  // Written from the end: the y, the comma, the x; room for two of the
  // longest numbers (a minus and ten digits) and the comma.
  char text[2 * 11 + 1];
  char* start = std::end(text);
  for (const int value : {other.y, other.x}) {
    if (start != std::end(text)) *--start = ',';
    unsigned magnitude =
        value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do {
      *--start = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--start = '-';
  }
  return std::string(start, std::end(text));
}

std::optional<PixelPoint> ReadBeside(std::string_view text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::optional<int> x = Coordinate({text.data(), comma});
  const std::optional<int> y = Coordinate({text.data() + comma + 1, text.size() - comma - 1});
  if (!x || !y) return std::nullopt;
  return PixelPoint{*x, *y};
}

}  // namespace sorami
