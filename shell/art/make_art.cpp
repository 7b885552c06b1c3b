// Builds the widget's pictures from the text pixel maps in shell/art/.
//
// Usage: make_art MAP_DIR OUT_DIR
//
// Writes into OUT_DIR art_pixels.cpp (the panels, knobs, mute boxes, level
// glyphs and the rest as constant arrays, each over a palette of its own of at
// most 16 colours, for the portable code), the hand cursor, the two icons, and
// the application icon as a PNG for desktop menus. It runs on the build machine with the standard
// library alone, so building the widget needs nothing but a C++ compiler.
//
// A map is a header, then the line "pixels", then one line per pixel row:
//     size W H             picture size (required)
//     hotspot X Y          cursor hot spot
//     frames N             N pictures side by side, one space between them
//     colour C R G B name  character C stands for RGB(R,G,B); the name is a note
//     clear C              character C stands for a transparent pixel
// Header lines starting with '#' are notes. Any fault in a map stops the build
// with the file, the line and what is wrong.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "replace_file.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
// The alpha byte of a visible colour. A clear pixel is the whole value 0, so opaque black
// (0xFF000000) and transparent stay apart wherever pixels are compared.
constexpr std::uint32_t kOpaque = 0xFF000000u;
// Two 3x6 digits with a one-pixel border and a one-pixel gap: 1+3+1+3+1 = 9 wide, 1+6+1 = 8 high.
// LevelGlyphs places the digits by these sums.
constexpr int kGlyphWidth = 9;
constexpr int kGlyphHeight = 8;
constexpr int kLevels = 21;

// Carries a finished message from wherever a fault is found up to main, which prints it and
// returns 1.
struct MapError {
  std::string message;
};

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // ARGB, row-major, top row first
  std::optional<std::pair<int, int>> hotspot;

  // Unchecked: x and y must lie inside the picture. Paste tests its target position itself before
  // it writes.
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }

  // Opaque pixels of other, drawn with its top-left corner at (left, top).
  Picture Paste(const Picture& other, int left, int top) const {
    Picture out = *this;
    // The result is a new composition, so the hot spot of the base picture does not carry over;
    // IconFile would otherwise write a cursor.
    out.hotspot.reset();
    for (int y = 0; y < other.height; ++y) {
      for (int x = 0; x < other.width; ++x) {
        const std::uint32_t p = other.At(x, y);
        // Clear pixels are skipped so the base shows through. Both axes are tested before the
        // index is formed: with x one past the right edge, y * width + x would be a pixel of the
        // next row.
        if ((p >> 24) != 0 && left + x >= 0 && left + x < width && top + y >= 0 &&
            top + y < height) {
          out.pixels[static_cast<std::size_t>((top + y) * width + left + x)] = p;
        }
      }
    }
    return out;
  }
};

// Splits at runs of white space; a line without words gives an empty list.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

bool Blank(const std::string& line) {
  return line.find_first_not_of(" \t\r") == std::string::npos;
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Turns one map file into pictures in two passes: the header lines up to "pixels" first, then the
// rows, which need the size, frame count and palette to be complete. Any fault leaves through
// Fail.
class MapReader {
 public:
  explicit MapReader(std::string path) : path_(std::move(path)) {}

  // The list of pictures (frames) of one map file.
  std::vector<Picture> Read() {
    // Binary mode hands over the bytes as they are, so a CR before the line end is taken off below
    // in the same way on each system.
    std::ifstream in(path_, std::ios::binary);
    if (!in) Fail(0, "cannot read");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      for (const char c : line) {
        // One byte must be one pixel, since a row's width is checked with size(). The line is not
        // in the list yet, hence size() + 1 for its number.
        if (static_cast<unsigned char>(c) > 127) Fail(lines.size() + 1, "not ASCII");
      }
      lines.push_back(line);
    }
    const int count = static_cast<int>(lines.size());

    std::optional<std::vector<int>> size;
    std::optional<std::vector<int>> hotspot;
    int frames = 1;
    std::map<char, std::uint32_t> palette;
    int body = -1;
    for (int i = 0; i < count; ++i) {
      const std::string& line = lines[static_cast<std::size_t>(i)];
      const int lineno = i + 1;
      // The blank test must come first: Trimmed gives an empty string for a blank line, and
      // front() needs at least one character. It also ensures that words[0] exists.
      if (Blank(line) || Trimmed(line).front() == '#') continue;
      const std::vector<std::string> words = Words(line);
      const std::string& key = words[0];
      const std::vector<std::string> rest(words.begin() + 1, words.end());
      if (key == "pixels") {
        body = i + 1;
        break;
      }
      if (key == "size") {
        // The upper limit of 256 is the largest side an icon directory entry can express; IconFile
        // stores it as 0.
        size = Numbers(lineno, key, rest, 2, 1, 256);
      } else if (key == "hotspot") {
        hotspot = Numbers(lineno, key, rest, 2, 0, 255);
      } else if (key == "frames") {
        frames = Numbers(lineno, key, rest, 1, 1, 100)[0];
      } else if (key == "colour" || key == "clear") {
        // The character is the first one after the key and its blanks.
        const auto at = line.find_first_not_of(" \t", line.find(key) + key.size());
        if (at == std::string::npos) Fail(lineno, "'" + key + "' needs a character");
        const char c = line[at];
        const std::string after = line.substr(at + 1);
        if (palette.count(c) != 0) {
          Fail(lineno, std::string("character '") + c + "' is defined twice");
        }
        if (key == "clear") {
          if (!Blank(after)) Fail(lineno, "'clear' takes only the character");
          palette[c] = 0;
        } else {
          std::vector<std::string> rgbWords = Words(after);
          // Words past the third belong to the colour's name. "colour a 255 128 0 orange" keeps
          // 255, 128 and 0, which become 0xFFFF8000.
          if (rgbWords.size() > 3) rgbWords.resize(3);
          const std::vector<int> rgb = Numbers(lineno, key, rgbWords, 3, 0, 255);
          palette[c] = kOpaque | static_cast<std::uint32_t>(rgb[0] << 16 | rgb[1] << 8 | rgb[2]);
        }
      } else {
        Fail(lineno, "unknown header line '" + key + "'");
      }
    }

    if (!size) Fail(count, "no 'size' line");
    if (body < 0) Fail(count, "no 'pixels' line");
    const int width = (*size)[0];
    const int height = (*size)[1];
    // Checked after the loop because the header lines may come in any order, so the size may
    // follow the hot spot. Coordinates count from 0: in a picture 32 wide, 31 is the last valid X.
    if (hotspot && !((*hotspot)[0] < width && (*hotspot)[1] < height)) {
      Fail(count, "hot spot (" + std::to_string((*hotspot)[0]) + ", " +
                      std::to_string((*hotspot)[1]) + ") lies outside " + std::to_string(width) +
                      "x" + std::to_string(height));
    }

    // Blank lines at the end of the file are dropped, but one between rows stays and counts as a
    // row, so it is reported. If "pixels" is the last line, rows is empty and the height check
    // below fails.
    std::vector<std::string> rows(lines.begin() + body, lines.end());
    while (!rows.empty() && Blank(rows.back())) rows.pop_back();
    if (static_cast<int>(rows.size()) != height) {
      Fail(body + 1,
           std::to_string(rows.size()) + " pixel rows, expected " + std::to_string(height));
    }
    std::vector<Picture> pictures(static_cast<std::size_t>(frames));
    for (Picture& picture : pictures) {
      picture.width = width;
      picture.height = height;
      // The header has one hot spot, shared by each frame of the map.
      if (hotspot) picture.hotspot = std::make_pair((*hotspot)[0], (*hotspot)[1]);
    }
    for (int r = 0; r < height; ++r) {
      const std::string& row = rows[static_cast<std::size_t>(r)];
      const int lineno = body + 1 + r;
      std::vector<std::string> parts;
      // Cut by hand at each single space rather than with Words, which would merge a double space:
      // here that gives an empty part, and the count below then differs from frames.
      if (frames > 1) {
        std::size_t from = 0;
        for (std::size_t space; (space = row.find(' ', from)) != std::string::npos;
             from = space + 1) {
          parts.push_back(row.substr(from, space - from));
        }
        parts.push_back(row.substr(from));
      } else {
        parts.push_back(row);
      }
      if (static_cast<int>(parts.size()) != frames) {
        Fail(lineno, std::to_string(parts.size()) + " pictures on the row, expected " +
                         std::to_string(frames));
      }
      for (std::size_t n = 0; n < parts.size(); ++n) {
        if (static_cast<int>(parts[n].size()) != width) {
          Fail(lineno, "row is " + std::to_string(parts[n].size()) + " pixels wide, expected " +
                           std::to_string(width));
        }
        for (const char c : parts[n]) {
          const auto found = palette.find(c);
          if (found == palette.end()) {
            Fail(lineno, std::string("character '") + c + "' is not in the palette");
          }
          // Rows are read from the top and characters from the left, so appending alone yields the
          // row-major order that At relies on.
          pictures[n].pixels.push_back(found->second);
        }
      }
    }
    return pictures;
  }

 private:
  // Builds "path:line: message"; line number 0 stands for the file as a whole and leaves the
  // number out.
  [[noreturn]] void Fail(std::size_t lineno, const std::string& message) const {
    throw MapError{path_ + (lineno > 0 ? ":" + std::to_string(lineno) : "") + ": " + message};
  }

  std::vector<int> Numbers(int lineno, const std::string& key,
                           const std::vector<std::string>& words, std::size_t count, int low,
                           int high) const {
    // The count is settled before any word is parsed, so callers may index the result directly, as
    // in rgb[2] or (*size)[1].
    if (words.size() != count) {
      Fail(static_cast<std::size_t>(lineno),
           "'" + key + "' takes " + std::to_string(count) + " numbers");
    }
    std::vector<int> values;
    for (const std::string& word : words) {
      std::size_t used = 0;
      int value = 0;
      try {
        // std::stoi throws both for text without a number and for one too large for int; either
        // way used ends as 0. For "12x" it stops early with used = 2 against a length of 3, so
        // trailing characters are refused too.
        value = std::stoi(word, &used);
      } catch (const std::exception&) {
        used = 0;
      }
      if (used == 0 || used != word.size()) {
        std::string all;
        for (const std::string& w : words) all += (all.empty() ? "" : " ") + w;
        Fail(static_cast<std::size_t>(lineno), "not a whole number in '" + all + "'");
      }
      values.push_back(value);
    }
    // A separate pass, so a word that is no number is reported before a value out of range. A
    // negative such as -1 parses above and is turned away here.
    for (const int v : values) {
      if (v < low || v > high) {
        Fail(
            static_cast<std::size_t>(lineno),
            std::to_string(v) + " is outside " + std::to_string(low) + ".." + std::to_string(high));
      }
    }
    return values;
  }

  std::string path_;
};

// For maps that must hold one picture: a "frames" line above 1 is an error here, while the digits
// map goes through MapReader directly.
Picture Single(const std::string& path) {
  std::vector<Picture> pictures = MapReader(path).Read();
  if (pictures.size() != 1) {
    throw MapError{path + ": expected one picture, found " + std::to_string(pictures.size())};
  }
  return pictures[0];
}

// Composes the pictures for levels 0 to 20 from ten digits. The index in the result is the level
// itself, and CppSource keeps that order in the table it writes.
std::vector<Picture> LevelGlyphs(const std::vector<Picture>& digits, const std::string& path) {
  bool fits = digits.size() == 10;
  // The count is tested first, so digits[0] below exists; the fixed 3x6 size is what makes the
  // offsets 1 and 5 leave a gap between the digits.
  for (const Picture& d : digits) fits = fits && d.width == 3 && d.height == 6;
  if (!fits) throw MapError{path + ": expected ten digits of 3x6 pixels"};
  const std::uint32_t ground = digits[0].At(1, 1);  // the hole of the 0
  std::vector<Picture> glyphs;
  for (int level = 0; level < kLevels; ++level) {
    Picture base{kGlyphWidth, kGlyphHeight,
                 std::vector<std::uint32_t>(kGlyphWidth * kGlyphHeight, ground), std::nullopt};
    // The tens digit covers columns 1 to 3 and the ones digit columns 5 to 7; the rest keeps the
    // ground colour. Level 7 shows "07", level 20 shows "20".
    base = base.Paste(digits[static_cast<std::size_t>(level / 10)], 1, 1);
    glyphs.push_back(base.Paste(digits[static_cast<std::size_t>(level % 10)], 5, 1));
  }
  return glyphs;
}

// Little- and big-endian fields, as the file formats lay them out.
void Le16(Bytes& out, std::uint32_t v) {
  // The cast keeps the low eight bits, so 0x1234 is written as 34 12 and anything above bit 15 is
  // dropped.
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Le32(Bytes& out, std::uint32_t v) {
  Le16(out, v & 0xFFFF);
  Le16(out, v >> 16);
}
void Be32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}
void Append(Bytes& out, const Bytes& more) {
  out.insert(out.end(), more.begin(), more.end());
}

// BITMAPINFOHEADER.
Bytes InfoHeader(int width, int height, int bpp, std::size_t imageSize, std::uint32_t ppm) {
  Bytes h;
  // The header states its own size: three 4-byte fields, two 2-byte fields and six more 4-byte
  // fields make 40.
  Le32(h, 40);
  Le32(h, static_cast<std::uint32_t>(width));
  Le32(h, static_cast<std::uint32_t>(height));
  Le16(h, 1);
  Le16(h, static_cast<std::uint32_t>(bpp));
  Le32(h, 0);
  Le32(h, static_cast<std::uint32_t>(imageSize));
  Le32(h, ppm);
  Le32(h, ppm);
  // Zero colours used means the full table for the bit depth, which is why IconFile pads its
  // palette to 16 or 256 entries.
  Le32(h, 0);
  Le32(h, 0);
  return h;
}

// An .ico, or a .cur when the picture has a hot spot: one palette image with its mask.
Bytes IconFile(const std::string& name, const Picture& picture, int bpp) {
  std::vector<std::uint32_t> colours = {kOpaque};  // black first: under a set mask bit
  for (const std::uint32_t p : picture.pixels) {
    bool known = false;
    for (const std::uint32_t c : colours) known = known || c == p;
    // Clear pixels take no place in the table. Black holds entry 0 even when the picture has none,
    // so at 4 bits per pixel 15 other colours fit.
    if ((p >> 24) != 0 && !known) colours.push_back(p);
  }
  if (colours.size() > (std::size_t{1} << bpp)) {
    throw MapError{name + ": " + std::to_string(colours.size()) + " colours do not fit " +
                   std::to_string(bpp) + " bits per pixel"};
  }
  // Gives a pixel's place in the colour table. The clear value 0 is not in the table while the
  // pixels are written, so it falls through to entry 0, the black that the mask needs beneath it.
  const auto index = [&](std::uint32_t p) -> std::uint8_t {
    for (std::size_t i = 0; i < colours.size(); ++i) {
      if (colours[i] == p) return static_cast<std::uint8_t>(i);
    }
    return 0;  // a transparent pixel
  };
  const int w = picture.width;
  const int h = picture.height;

  Bytes xorBits;
  // Rows are padded to whole 4-byte units. At 4 bits, 32 pixels are 128 bits and take 16 bytes; 33
  // pixels are 132 bits and take 20.
  const std::size_t stride = static_cast<std::size_t>((w * bpp + 31) / 32 * 4);
  // The bottom row goes first, as a bitmap with a positive height is stored; the mask below must
  // run the same way to match it.
  for (int y = h - 1; y >= 0; --y) {
    Bytes row;
    if (bpp == 8) {
      for (int x = 0; x < w; ++x) row.push_back(index(picture.At(x, y)));
    } else if (bpp == 4) {
      for (int x = 0; x < w; x += 2) {
        // The left pixel of a pair goes in the high half of the byte. With an odd width the last
        // pixel has no partner and the low half is 0.
        const int low = x + 1 < w ? index(picture.At(x + 1, y)) : 0;
        row.push_back(static_cast<std::uint8_t>(index(picture.At(x, y)) << 4 | low));
      }
    } else {
      throw MapError{name + ": " + std::to_string(bpp) + " bits per pixel are not written"};
    }
    row.resize(stride, 0);
    Append(xorBits, row);
  }

  Bytes mask;
  // One bit per pixel with the same 4-byte padding: 32 pixels take 4 bytes, 48 take 8.
  const std::size_t maskStride = static_cast<std::size_t>((w + 31) / 32 * 4);
  for (int y = h - 1; y >= 0; --y) {
    Bytes row(maskStride, 0);
    for (int x = 0; x < w; ++x) {
      if ((picture.At(x, y) >> 24) == 0) {
        // A set bit marks a clear pixel, the leftmost pixel being the highest bit. For x = 10 this
        // is byte 1 with the bit 0x20.
        row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
    }
    Append(mask, row);
  }

  Bytes palette;
  // Padded after the pixels are indexed: the filler value 0 equals a clear pixel, and index would
  // then find a filler entry instead of falling back to black.
  colours.resize(std::size_t{1} << bpp, 0);
  for (const std::uint32_t c : colours) {
    // Table entries are blue, green, red and a zero byte, the reverse of the order in which the
    // ARGB value is read.
    palette.push_back(static_cast<std::uint8_t>(c));
    palette.push_back(static_cast<std::uint8_t>(c >> 8));
    palette.push_back(static_cast<std::uint8_t>(c >> 16));
    palette.push_back(0);
  }
  // The height is doubled because the colour rows and the mask rows count as one image here; the
  // directory entry below holds the real height.
  Bytes image = InfoHeader(w, 2 * h, bpp, xorBits.size() + mask.size(), 0);
  Append(image, palette);
  Append(image, xorBits);
  Append(image, mask);

  const bool cursor = picture.hotspot.has_value();
  // Type 1 is an icon and 2 a cursor. The two fields that follow change meaning with it: planes
  // and bits per pixel for an icon, the hot spot's X and Y for a cursor.
  const std::uint32_t kind = cursor ? 2 : 1;
  const std::uint32_t field1 = cursor ? static_cast<std::uint32_t>(picture.hotspot->first) : 1;
  const std::uint32_t field2 = cursor ? static_cast<std::uint32_t>(picture.hotspot->second)
                                      : static_cast<std::uint32_t>(bpp);
  Bytes file;
  Le16(file, 0);
  Le16(file, kind);
  Le16(file, 1);
  // One byte each, where 0 stands for 256. The colour count follows the same scheme: 16 at 4 bits,
  // 0 at 8 bits.
  file.push_back(static_cast<std::uint8_t>(w % 256));
  file.push_back(static_cast<std::uint8_t>(h % 256));
  file.push_back(static_cast<std::uint8_t>((1 << bpp) % 256));
  file.push_back(0);
  Le16(file, field1);
  Le16(file, field2);
  Le32(file, static_cast<std::uint32_t>(image.size()));
  // The image starts right after the 6-byte file header and its single 16-byte directory entry.
  Le32(file, 6 + 16);
  Append(file, image);
  return file;
}

// The CRC-32 that PNG uses, bit by bit, over data from the index from to the end.
std::uint32_t Crc32(const Bytes& data, std::size_t from) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = from; i < data.size(); ++i) {
    crc ^= data[i];
    // 0u - (crc & 1u) is all ones when the lowest bit is set and 0 otherwise, so the polynomial is
    // mixed in without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A zlib stream of stored blocks: valid for every reader, and no library needed.
Bytes ZlibStored(const Bytes& raw) {
  Bytes out = {0x78, 0x01};
  std::size_t at = 0;
  // The body runs at least once, so empty input still yields the final block a stream must have. A
  // block's length field has 16 bits: 70000 bytes become blocks of 65535 and 4465.
  do {
    const std::size_t length = std::min<std::size_t>(raw.size() - at, 65535);
    // The lowest bit marks the last block; the type bits above it are 0 for stored data.
    out.push_back(at + length == raw.size() ? 1 : 0);
    Le16(out, static_cast<std::uint32_t>(length));
    Le16(out, static_cast<std::uint32_t>(~length & 0xFFFF));
    out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
               raw.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  } while (at < raw.size());
  // Adler-32 over the uncompressed bytes, reduced at each step so the sums cannot overflow. The
  // second sum goes into the high half, and the result is big-endian, unlike the block lengths.
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (const std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  Be32(out, b << 16 | a);
  return out;
}

// An 8-bit RGBA PNG: what desktop menus and icon themes read.
Bytes Png(const Picture& picture) {
  const auto chunk = [](Bytes& file, const char* kind, const Bytes& data) {
    Be32(file, static_cast<std::uint32_t>(data.size()));
    // Taken after the length is written: a chunk's CRC covers its kind and data but not its
    // length.
    const std::size_t start = file.size();
    file.insert(file.end(), kind, kind + 4);
    Append(file, data);
    Be32(file, Crc32(file, start));
  };
  Bytes raw;
  for (int y = 0; y < picture.height; ++y) {
    raw.push_back(0);  // filter: none
    for (int x = 0; x < picture.width; ++x) {
      const std::uint32_t p = picture.At(x, y);
      // PNG wants red, green, blue, alpha, so alpha moves from the top of the value to the end.
      raw.push_back(static_cast<std::uint8_t>(p >> 16));
      raw.push_back(static_cast<std::uint8_t>(p >> 8));
      raw.push_back(static_cast<std::uint8_t>(p));
      raw.push_back(static_cast<std::uint8_t>(p >> 24));
    }
  }
  Bytes header;
  Be32(header, static_cast<std::uint32_t>(picture.width));
  Be32(header, static_cast<std::uint32_t>(picture.height));
  // Eight bits per channel, colour type 6 (RGBA), then the standard compression and filter methods
  // and no interlacing.
  for (const std::uint8_t field : {8, 6, 0, 0, 0}) header.push_back(field);
  Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  chunk(file, "IHDR", header);
  chunk(file, "IDAT", ZlibStored(raw));
  chunk(file, "IEND", {});
  return file;
}

std::string Hex(std::uint32_t p) {
  std::array<char, 16> text{};
  std::snprintf(text.data(), text.size(), "0x%08Xu", p);
  return text.data();
}

// Makes the names "Glyph00" to "Glyph20". CppSource calls it both for the pixel arrays and for the
// table that refers to them, so the two agree.
std::string TwoDigits(int level) {
  return (level < 10 ? "0" : "") + std::to_string(level);
}

// A picture's own colours, in the order they first appear; at most 16, so
// each pixel takes half a byte.
std::vector<std::uint32_t> OwnPalette(const std::string& name, const Picture& picture) {
  std::vector<std::uint32_t> palette;
  for (const std::uint32_t p : picture.pixels) {
    if (std::find(palette.begin(), palette.end(), p) == palette.end()) palette.push_back(p);
  }
  // The clear value counts as a colour here, so a picture with transparent parts has room for 15
  // others.
  if (palette.size() > 16) {
    throw MapError{name + ": " + std::to_string(palette.size()) +
                   " colours; a picture holds at most 16"};
  }
  return palette;
}

std::string CppSource(const std::vector<std::pair<std::string, Picture>>& pictures,
                      const std::vector<Picture>& glyphs) {
  // Each picture over a palette of its own, two pixels a byte: an eighth of
  // four bytes a pixel keeps the executable small. The palettes stand in one
  // table, each once, and a picture holds where its own starts: an offset
  // needs no relocation, a pointer would.
  std::vector<std::pair<std::string, const Picture*>> all;
  // The list points into the two arguments rather than copying the pictures; both outlive it.
  for (const auto& [name, picture] : pictures) all.emplace_back(name, &picture);
  for (std::size_t level = 0; level < glyphs.size(); ++level) {
    all.emplace_back("Glyph" + TwoDigits(static_cast<int>(level)), &glyphs[level]);
  }
  std::vector<std::uint32_t> colours;
  std::vector<std::vector<std::uint32_t>> palettes;
  std::map<std::string, std::size_t> paletteAt;
  std::vector<std::size_t> starts;
  for (const auto& [name, picture] : all) {
    const std::vector<std::uint32_t> palette = OwnPalette(name, *picture);
    // The end of the table means "not seen before". Each palette has at least one colour, so a
    // stored one starts below the end and the two cases cannot be confused. Palettes match when
    // their colours come in the same order, too.
    std::size_t start = colours.size();
    for (std::size_t i = 0; i < palettes.size(); ++i) {
      if (palettes[i] == palette) start = starts[i];
    }
    if (start == colours.size()) {
      palettes.push_back(palette);
      starts.push_back(start);
      colours.insert(colours.end(), palette.begin(), palette.end());
    }
    paletteAt[name] = start;
  }
  // Picture keeps the start of its palette in 16 bits, so each start must stay within 65535.
  if (colours.size() > 65535) throw MapError{"the palettes do not fit their table"};

  std::ostringstream out;
  out << "// Written by shell/art/make_art.cpp from the pixel maps in shell/art/:\n"
         "// change the maps, not this file.\n"
         "#include \"shell/art/art.h\"\n\n#include <cstddef>\n\n"
         "namespace sorami::art {\nnamespace {\n\n";
  out << "constexpr std::uint32_t kColours[] = {\n";
  for (std::size_t i = 0; i < colours.size(); i += 6) {
    out << "    ";
    for (std::size_t j = i; j < std::min(i + 6, colours.size()); ++j) {
      out << (j > i ? ", " : "") << Hex(colours[j]);
    }
    out << ",\n";
  }
  out << "};\n\n";
  for (const auto& [name, picture] : all) {
    // Indices count from the picture's own palette. That palette holds each of its pixels' colours
    // within its first 16 entries, so the search stops there and the result fits in four bits.
    const auto begin = colours.begin() + static_cast<std::ptrdiff_t>(paletteAt[name]);
    const auto index = [&](std::size_t at) -> unsigned {
      // Fills the low half of the last byte when the number of pixels is odd.
      if (at >= picture->pixels.size()) return 0;
      return static_cast<unsigned>(std::find(begin, colours.end(), picture->pixels[at]) - begin);
    };
    out << "constexpr std::uint8_t k" << name << "Pixels[] = {\n";
    // A line per pixel row (two rows when the row is odd, so no byte is split).
    const std::size_t perLine =
        static_cast<std::size_t>(picture->width % 2 == 0 ? picture->width : picture->width * 2);
    // perLine is even, so pairs stay aligned across lines. A 9x8 glyph has 72 pixels in 36 bytes,
    // written as four lines of nine.
    for (std::size_t i = 0; i < picture->pixels.size(); i += perLine) {
      out << "   ";
      for (std::size_t j = i; j < std::min(i + perLine, picture->pixels.size()); j += 2) {
        out << " " << (index(j) << 4 | index(j + 1)) << ",";
      }
      out << "\n";
    }
    out << "};\n\n";
  }
  // The values follow the member order of Picture in art.h: width, height, pixels, palette. A
  // change to that struct has to be made here as well.
  const auto picture = [&](const std::string& name, const Picture& p) {
    return "{" + std::to_string(p.width) + ", " + std::to_string(p.height) + ", k" + name +
           "Pixels, " + std::to_string(paletteAt[name]) + "}";
  };
  for (const auto& [name, p] : pictures) {
    out << "constexpr Picture k" << name << picture(name, p) << ";\n";
  }
  out << "constexpr Picture kGlyphs[" << glyphs.size() << "] = {\n";
  for (std::size_t level = 0; level < glyphs.size(); ++level) {
    out << "    " << picture("Glyph" + TwoDigits(static_cast<int>(level)), glyphs[level]) << ",\n";
  }
  // At tests the bounds before it reads pixels, so the 0x0 picture answers 0 without touching its
  // null pointer. The high half goes with even positions, as written above: in a 9-wide glyph, (0,
  // 1) is position 9, the low half of byte 4.
  out << "};\n"
         "constexpr Picture kNoPicture{0, 0, nullptr, 0};\n\n"
         "}  // namespace\n\n"
         "std::uint32_t Picture::At(int x, int y) const {\n"
         "  if (x < 0 || y < 0 || x >= width || y >= height) return 0;\n"
         "  const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +\n"
         "                        static_cast<std::size_t>(x);\n"
         "  const unsigned two = pixels[i / 2];\n"
         "  return kColours[palette + (i % 2 == 0 ? two >> 4 : two & 0xFu)];\n"
         "}\n\n";
  // These names, and the k names in the functions below, must match the list main passes in;
  // otherwise the written source does not compile.
  for (const char* name : {"Background", "KnobSmall", "KnobLarge", "AboutImage", "HandCursor",
                           "WindowIcon", "OnAirFrame"}) {
    out << "const Picture& " << name << "() { return k" << name << "; }\n";
  }
  out << "const Picture& MuteBox(bool ticked) { return ticked ? kBoxTicked : kBoxEmpty; }\n"
         "const Picture& MicrophonePanel(bool muted) {\n"
         "  return muted ? kMicrophoneMutedPanel : kMicrophonePanel;\n"
         "}\n"
         "const Picture& LevelGlyph(int level) {\n"
         "  return level >= 0 && level < "
      << glyphs.size()
      << " ? kGlyphs[level] : kNoPicture;\n"
         "}\n\n"
         "}  // namespace sorami::art\n";
  return out.str();
}

bool Write(const std::filesystem::path& path, const Bytes& data) {
  return sorami::art::ReplaceFile(path, {}, data.data(), data.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: make_art MAP_DIR OUT_DIR\n", stderr);
    return 2;
  }
  const std::filesystem::path maps = argv[1];
  const std::filesystem::path out = argv[2];
  // The full path of a map by its bare name; the same string opens the error messages about that
  // map.
  const auto path = [&](const char* name) {
    return (maps / (std::string(name) + ".txt")).string();
  };

  // Everything is built in memory first, so a fault in any map ends the run before the output
  // directory is touched.
  std::map<std::string, Bytes> files;
  try {
    const Picture background = Single(path("background"));
    const Picture microphonePanel = Single(path("panel_microphone"));
    const Picture microphoneMutedPanel = Single(path("panel_microphone_muted"));
    const Picture onAirFrame = Single(path("on_air_frame"));
    for (const auto& [name, picture] : {std::pair{"panel_microphone", &microphonePanel},
                                        std::pair{"panel_microphone_muted", &microphoneMutedPanel},
                                        std::pair{"on_air_frame", &onAirFrame}}) {
      // Every face is 32x32: a smaller panel would leave the fill showing.
      if (picture->width != background.width || picture->height != background.height) {
        throw MapError{path(name) + ": must be the size of background.txt"};
      }
    }
    const Picture knobSmall = Single(path("knob_small"));
    const Picture knobLarge = Single(path("knob_large"));
    const Picture boxEmpty = Single(path("box_empty"));
    const Picture boxTicked = Single(path("box_ticked"));
    const Picture hand = Single(path("cursor_hand"));
    const Picture windowIcon = Single(path("window_icon"));
    const std::vector<Picture> glyphs =
        LevelGlyphs(MapReader(path("digits")).Read(), path("digits"));
    // The hot spot is what makes IconFile choose the cursor format; without it the .cur file would
    // hold an icon.
    if (!hand.hotspot) throw MapError{path("cursor_hand") + ": a cursor needs a 'hotspot' line"};
    // The about box and the executable show the widget as it looks at level 20.
    const Picture about =
        background.Paste(knobLarge, 2, 4).Paste(boxEmpty, 20, 11).Paste(glyphs[20], 21, 21);

    files["cursor_hand.cur"] = IconFile("cursor_hand", hand, 4);
    files["window_icon.ico"] = IconFile("window_icon", windowIcon, 4);
    files["app_icon.ico"] = IconFile("app_icon", about, 8);
    files["app_icon.png"] = Png(about);
    // The name in each pair becomes part of the identifiers in the written source. The about
    // picture passes the limit of 16 colours here, although its 8-bit icon would have room for
    // more.
    const std::string source = CppSource({{"Background", background},
                                          {"MicrophonePanel", microphonePanel},
                                          {"MicrophoneMutedPanel", microphoneMutedPanel},
                                          {"OnAirFrame", onAirFrame},
                                          {"KnobSmall", knobSmall},
                                          {"KnobLarge", knobLarge},
                                          {"BoxEmpty", boxEmpty},
                                          {"BoxTicked", boxTicked},
                                          {"AboutImage", about},
                                          {"HandCursor", hand},
                                          {"WindowIcon", windowIcon}},
                                         glyphs);
    files["art_pixels.cpp"] = Bytes(source.begin(), source.end());
  } catch (const MapError& error) {
    std::fprintf(stderr, "make_art: error: %s\n", error.message.c_str());
    return 1;
  }

  std::error_code error;
  // Outside the try block, so the form that fills an error code is used instead of the one that
  // throws.
  std::filesystem::create_directories(out, error);
  // Files go out in the order of their names, and the first failure ends the run: those before it
  // are already written.
  for (const auto& [name, data] : files) {
    if (!Write(out / name, data)) {
      std::fprintf(stderr, "make_art: error: cannot write %s\n", (out / name).string().c_str());
      return 1;
    }
  }
  return 0;
}
