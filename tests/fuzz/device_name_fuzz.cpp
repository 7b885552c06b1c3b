// Any bytes as an output's name (a Bluetooth device names itself): the row of
// the outputs menu and the hover tip show it as valid UTF-8 without controls
// or direction overrides, cut between whole characters (a base with its
// marks, a joined emoji, a flag) as late as the width allows, and the menus'
// markup escaped so that the row reads as the name.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "core/character_classes.h"
#include "core/hover_text.h"
#include "core/output_caption.h"
#include "core/utf8.h"
#include "tests/fuzz/fuzz_support.h"

namespace sorami::fuzz {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

std::vector<char32_t> Characters(std::string_view text) {
  std::vector<char32_t> characters;
  for (std::size_t at = 0; at < text.size();) characters.push_back(DecodeCharacter(text, at));
  return characters;
}

// What no row may show: C0 and C1 controls, DEL, and the embeddings,
// overrides and isolates that would reorder what follows them.
bool Unshowable(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

// The name made safe, whole: a stray byte is U+FFFD, a control a space,
// direction controls go. Each character with the byte where it ends.
struct Safe {
  std::string text;
  std::vector<char32_t> characters;
  std::vector<std::size_t> ends;
};

Safe MadeSafe(std::string_view name) {
  Safe safe;
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t from = at;
    char32_t c = DecodeCharacter(name, at);
    if (c >= 0x202A && c <= 0x202E) continue;
    if (c >= 0x2066 && c <= 0x2069) continue;
    if (Unshowable(c)) c = U' ';
    if (c == U' ') {
      safe.text += ' ';
    } else if (c == kReplacementCharacter && at - from == 1) {
      safe.text += "\xEF\xBF\xBD";
    } else {
      safe.text.append(name.substr(from, at - from));
    }
    safe.characters.push_back(c);
    safe.ends.push_back(safe.text.size());
  }
  return safe;
}

// Where the safe text may be cut: the byte offsets that end a cluster (a base
// and the marks drawn on it; a joiner's next character; two flag halves), each
// with the columns up to it, a cluster counting as wide as its base.
struct Boundary {
  std::size_t offset;
  std::size_t columns;
};

std::vector<Boundary> ClusterEnds(const Safe& safe) {
  std::vector<Boundary> ends;
  std::size_t columns = 0;
  bool flagHalf = false;
  for (std::size_t i = 0; i < safe.characters.size(); ++i) {
    const char32_t c = safe.characters[i];
    const bool joined = i > 0 && (safe.characters[i - 1] == 0x200D || JoinsPreviousCharacter(c) ||
                                  (flagHalf && IsRegionalIndicator(c)));
    if (!joined) {
      if (i > 0) ends.push_back({safe.ends[i - 1], columns});
      columns += IsWideCharacter(c) ? 2 : 1;
    }
    flagHalf = !joined && IsRegionalIndicator(c);
  }
  if (!safe.characters.empty()) ends.push_back({safe.text.size(), columns});
  return ends;
}

void CheckShown(std::string_view shown, std::string_view what) {
  Require(WellFormedUtf8(shown), what);
  for (const char32_t c : Characters(shown)) Require(!Unshowable(c), what);
}

void CheckCaption(std::string_view name, std::size_t columns) {
  const std::string caption = OutputCaption(name, columns);
  CheckShown(caption, "a row shows well-formed UTF-8 without controls or direction overrides");

  const Safe safe = MadeSafe(name);
  const std::vector<Boundary> ends = ClusterEnds(safe);
  const std::size_t width = ends.empty() ? 0 : ends.back().columns;
  Require(OutputCaption(name, std::numeric_limits<std::size_t>::max()) == safe.text,
          "a row with room shows the whole name, only made safe");
  if (width <= columns) {
    Require(caption == safe.text, "a name that fits its width is shown whole");
    return;
  }
  Require(caption.ends_with(kEllipsis), "a name cut short ends in an ellipsis");
  const std::string_view kept = std::string_view(caption).substr(0, caption.size() - 3);
  Require(safe.text.starts_with(kept), "a cut name is the start of the name");
  Require(kept.empty() || kept.back() != ' ', "no space stands before the ellipsis");
  // The cut ends a cluster somewhere in the spaces after the kept text (they
  // go), where the clusters before it and the ellipsis fit; the cluster after
  // those spaces would not have fitted.
  std::size_t spaces = kept.size();
  while (spaces < safe.text.size() && safe.text[spaces] == ' ') ++spaces;
  bool cutFits = kept.empty();
  for (const Boundary& b : ends) {
    if (b.offset >= kept.size() && b.offset <= spaces && b.columns + 1 <= columns) cutFits = true;
  }
  Require(cutFits, "a cut ends between whole clusters, and they and the ellipsis fit the width");
  for (const Boundary& b : ends) {
    if (b.offset <= spaces) continue;
    Require(b.columns + 1 > columns, "a name is cut no earlier than its width needs");
    break;
  }

  // Both menus read '&' as the mark of a shortcut key and "&&" as '&'; the
  // Linux menu draws its rows without the toolkit's '@' symbols, and '/' and
  // '_' mean something only to a menu built from paths, which it is not.
  const std::string escaped = DoubledAmpersands(caption);
  std::string read;
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] == '&') {
      const bool doubled = i + 1 < escaped.size() && escaped[i + 1] == '&';
      Require(doubled, "a row has no shortcut key of its own");
      ++i;
    }
    read += escaped[i];
  }
  Require(read == caption, "the menus read the escaped row as the name");
}

// The tip cleans and cuts the name as a row does, at its own width: the
// same name reads the same in both, and its window title carries it too.
void CheckTipName(std::string_view name, std::string_view shown) {
  const std::string row = OutputCaption(name, kHoverNameColumns);
  Require(shown == (row.empty() ? std::string("音量") : row),
          "the tip shows the name as a row does at the tip's width, the volume where none shows");
}

// The tip: the name, then its volume and whether it is muted.
void CheckTip(std::string_view name, int percent, bool muted) {
  const std::string tip = HoverText(name, percent, muted);
  Require(WellFormedUtf8(tip), "the tip is well-formed UTF-8");
  std::string tail = " \xE2\x80\x94 " + std::to_string(percent) + " %";
  if (muted) tail += " (ミュート中)";
  Require(tip.ends_with(tail), "the tip ends in the volume and the mute state");
  const std::string_view shown = std::string_view(tip).substr(0, tip.size() - tail.size());
  CheckTipName(name, shown);
}

}  // namespace
}  // namespace sorami::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sorami::fuzz;
  FuzzedDataProvider input(data, size);
  // The choices come from the input's end, the name is the rest.
  const auto columns = input.ConsumeIntegralInRange<std::size_t>(0, 64);
  const bool muted = input.ConsumeBool();
  const int percent = input.ConsumeIntegral<int>();
  const std::string name = input.ConsumeRemainingBytesAsString();
  CheckCaption(name, columns);
  CheckCaption(name, sorami::kOutputCaptionColumns);
  CheckCaption(name, sorami::kHoverNameColumns);
  CheckTip(name, percent, muted);
  return 0;
}
