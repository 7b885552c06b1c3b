// An artwork picture as an FLTK image that owns its pixel bytes.
#pragma once

#include <FL/Fl_RGB_Image.H>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "shell/art/art.h"

namespace sorami {

class FltkPicture {
 public:
  // With a matte colour (0xRRGGBB) the picture is flattened onto it and drawn
  // opaque; without one it keeps its transparency (cursors, icons). A scale
  // above 1 repeats every pixel that many times each way.
  explicit FltkPicture(const art::Picture& picture, std::optional<std::uint32_t> matte = {},
                       int scale = 1);
  FltkPicture(const FltkPicture&) = delete;
  FltkPicture& operator=(const FltkPicture&) = delete;

  Fl_RGB_Image& image() { return *image_; }

 private:
  std::vector<unsigned char> bytes_;
  std::unique_ptr<Fl_RGB_Image> image_;
};

}  // namespace sorami
