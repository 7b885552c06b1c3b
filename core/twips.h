// Window positions are stored in twips, 1440 to the inch.
#pragma once

namespace sorami {

// A stored position in pixels. Positions are used as stored, but values no
// screen can have (huge, infinite) are held to the window system's range so
// they cannot overflow the conversion.
int TwipsToPixels(double twips, double twipsPerPixel);
float PixelsToTwips(int pixels, double twipsPerPixel);
// A pixel length in twips, rounded to a whole number.
double WholeTwips(int pixels, double twipsPerPixel);
// Twips per pixel at a logical resolution of DOTS_PER_INCH, taken whole: 15
// at 96. 15 too where the desktop gives none that can be (zero, negative,
// not a number).
double TwipsPerPixel(double dotsPerInch);

}  // namespace sorami
