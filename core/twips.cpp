/*
 * Converts between stored twips and window pixels, keeping unusable scales and extreme positions
 * from reaching the integer conversion.
 */
#include "core/twips.h"

#include <cmath>

namespace sorami {

namespace {
// Beyond any virtual screen, inside what a window position can hold.
constexpr double kPixelLimit = 32000;
}  // namespace

int TwipsToPixels(double twips, double twipsPerPixel) {
  // Written as a negation so that NaN takes the fallback too.
  if (!(twipsPerPixel > 0)) twipsPerPixel = 15;
  double pixels = twips / twipsPerPixel;
  // NaN compares false with both limits below, so it must go before lround.
  if (std::isnan(pixels)) pixels = 0;
  if (pixels > kPixelLimit) pixels = kPixelLimit;
  if (pixels < -kPixelLimit) pixels = -kPixelLimit;
  return static_cast<int>(std::lround(pixels));
}

float PixelsToTwips(int pixels, double twipsPerPixel) {
  return static_cast<float>(pixels * twipsPerPixel);
}

double WholeTwips(int pixels, double twipsPerPixel) {
  return std::round(pixels * twipsPerPixel);
}

double TwipsPerPixel(double dotsPerInch) {
  if (!std::isfinite(dotsPerInch) || dotsPerInch < 1) return 15;
  // Rounded before dividing: 96.4 becomes 96 and gives 15.
  return 1440 / std::round(dotsPerInch);
}

}  // namespace sorami
