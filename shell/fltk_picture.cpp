/*
 * Converts an ARGB picture to RGB bytes over a matte, or to RGBA without one, and wraps them in an
 * FLTK image.
 */
#include "shell/fltk_picture.h"

namespace sorami {

FltkPicture::FltkPicture(const art::Picture& picture, std::optional<std::uint32_t> matte) {
  const int depth = matte ? 3 : 4;
  bytes_.reserve(static_cast<std::size_t>(picture.width * picture.height * depth));
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      std::uint32_t argb = picture.At(x, y);
      if (matte && (argb >> 24) == 0) argb = *matte;
      bytes_.push_back(static_cast<unsigned char>(argb >> 16));
      bytes_.push_back(static_cast<unsigned char>(argb >> 8));
      bytes_.push_back(static_cast<unsigned char>(argb));
      if (!matte) bytes_.push_back(static_cast<unsigned char>(argb >> 24));
    }
  }
  // The image keeps the pointer without copying, so bytes_ must be complete by now and must not
  // change or move afterwards.
  image_ = std::make_unique<Fl_RGB_Image>(bytes_.data(), picture.width, picture.height, depth);
}

}  // namespace sorami
