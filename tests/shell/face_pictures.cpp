// Writes the composed faces of both widgets in each of their states as PPM
// pictures, at 1x, 2x and 3x, exactly as the window layers get them from
// ComposeFace. docs/make_face_pictures.sh turns them into the PNGs in docs/,
// and tests/e2e/faces_model_test.py holds the end-to-end tests' model of the
// face against them.
//
// Usage: sorami_face_pictures OUT_DIR
// Writes OUT_DIR/NAME-Sx.ppm for each state NAME and scale S, and lists the
// files it wrote on standard output, one a line.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "shell/art/replace_file.h"
#include "shell/face.h"
#include "tests/support/display_models.h"

namespace {

struct State {
  std::string_view name;
  bool microphone, muted, onAir;
};

constexpr State kStates[] = {
    {"output", false, false, false},          {"output-muted", false, true, false},
    {"microphone", true, false, false},       {"microphone-muted", true, true, false},
    {"microphone-on-air", true, false, true}, {"microphone-muted-on-air", true, true, true},
};

// The level the pictures show: the knob half way up, a two-digit glyph.
constexpr int kLevel = 14;

bool WritePpm(const std::filesystem::path& path, const sorami::Face& face) {
  const std::string header =
      "P6\n" + std::to_string(face.side) + ' ' + std::to_string(face.side) + "\n255\n";
  return sorami::art::ReplaceFile(path, header, face.pixels.data(), face.pixels.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: sorami_face_pictures OUT_DIR\n", stderr);
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::error_code error;
  std::filesystem::create_directories(out, error);
  for (const State& state : kStates) {
    sorami::DisplayModel model =
        sorami::testing::ModelAt(kLevel, sorami::KnobSize::Large, state.muted);
    model.microphone = state.microphone;
    model.onAir = state.onAir;
    for (const int scale : {1, 2, 3}) {
      const std::string name = std::string(state.name) + "-" + std::to_string(scale) + "x.ppm";
      // PPM takes red, green, blue: the byte order of Rgb.
      if (!WritePpm(out / name, sorami::ComposeFace(model, scale, sorami::PixelLayout::Rgb))) {
        std::fprintf(stderr, "sorami_face_pictures: cannot write %s\n",
                     (out / name).string().c_str());
        return 1;
      }
      std::printf("%s\n", name.c_str());
    }
  }
  return 0;
}
