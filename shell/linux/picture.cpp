/*
 * Unpacks an artwork picture's 0xAARRGGBB pixels into the bytes FLTK reads, RGB with a matte or
 * RGBA without, and wraps them in an image.
 */
#include "shell/linux/picture.h"

#include "shell/pixel_repeat.h"

namespace sorami {

FltkPicture::FltkPicture(const art::Picture& picture, std::optional<std::uint32_t> matte,
                         int scale) {
  if (scale < 1) scale = 1;
  const int depth = matte ? 3 : 4;
  bytes_.reserve(static_cast<std::size_t>(picture.width * picture.height * depth));
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      std::uint32_t argb = picture.At(x, y);
      // Only fully transparent pixels take the matte; a partly transparent one keeps its colour
      // and loses its alpha.
      if (matte && (argb >> 24) == 0) argb = *matte;
      bytes_.push_back(static_cast<unsigned char>(argb >> 16));
      bytes_.push_back(static_cast<unsigned char>(argb >> 8));
      bytes_.push_back(static_cast<unsigned char>(argb));
      if (!matte) bytes_.push_back(static_cast<unsigned char>(argb >> 24));
    }
  }
  if (scale > 1) bytes_ = RepeatPixels(bytes_, picture.width, picture.height, depth, scale);
  // The image points into bytes_ without copying, so bytes_ must not change afterwards.
  image_ = std::make_unique<Fl_RGB_Image>(bytes_.data(), picture.width * scale,
                                          picture.height * scale, depth);
}

}  // namespace sorami
