// The Linux shell's own logic: the picture drawn from the display model, the
// menu array, the twips factor, the desktop's settings as they come from the X
// server, double-click pairing, the scaled pictures and a failed start's line.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/level_scale.h"
#include "mixer/alsa/alsa_driver.h"
#include "shell/art/art.h"
#include "shell/desktop_settings_text.h"
#include "shell/double_click.h"
#include "shell/face.h"
#include "shell/linux/menu.h"
#include "shell/linux/start_failure.h"
#include "shell/linux/widget_window.h"
#include "shell/pixel_repeat.h"
#include "shell/widget_layout.h"
#include "tests/support/display_models.h"

namespace sorami {
namespace {

using testing::ModelAt;

// Every opaque pixel of the picture shows at its place in the frame.
void ExpectDrawnAt(const Face& frame, const art::Picture& picture, int left, int top,
                   const char* what) {
  // An ASSERT here ends this helper and not the test that called it, so the caller still goes on
  // to its next element.
  ASSERT_GT(picture.width, 0) << what;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const std::uint32_t p = picture.At(x, y);
      // The top byte of a pixel is its alpha. Fully clear pixels are skipped because what lies
      // beneath shows there, and pixels past the right or bottom edge have no place in the frame.
      // A negative left or top is not caught, so callers must pass places inside it.
      if ((p >> 24) == 0 || left + x >= kFaceSize || top + y >= kFaceSize) continue;
      // The first mismatch returns, so a misplaced picture gives one message and not one for each
      // of its pixels.
      ASSERT_EQ(frame.At(left + x, top + y), p) << what << " at " << x << "," << y;
    }
  }
}

// One state of the display. Level, knob size and mute go to ModelAt and also pick the pictures the
// test expects.
struct FrameCase {
  int level;
  KnobSize knob;
  bool muted;
};

// The expected pictures are picked from the case itself, not from the model or the frame, so a
// size or mute state lost on the way to the frame shows as a mismatch.
TEST(FltkFrame, DrawsEachElementAtItsPlaceOverThePanel) {
  for (const FrameCase& c :
       {FrameCase{20, KnobSize::Large, false}, FrameCase{0, KnobSize::Small, true},
        FrameCase{7, KnobSize::Large, true}, FrameCase{13, KnobSize::Small, false}}) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level);
    const DisplayModel model = ModelAt(c.level, c.knob, c.muted);
    const Face frame = ComposeFace(model, 1, PixelLayout::Rgb);
    // At scale 1 the RGB layout takes three bytes a pixel with no padding at the row ends. The
    // braces also make the compiler refuse a face size that is not a constant.
    ASSERT_EQ(frame.pixels.size(), std::size_t{kFaceSize * kFaceSize * 3});
    const Rect knob = KnobRect(model);
    // The knob rises one pixel a level: level 0 puts its top at 24, level 7 at 17 and level 20 at
    // 4.
    EXPECT_EQ(knob.top, 24 - c.level);
    ExpectDrawnAt(frame, c.knob == KnobSize::Small ? art::KnobSmall() : art::KnobLarge(), knob.left,
                  knob.top, "knob");
    ExpectDrawnAt(frame, art::MuteBox(c.muted), kMuteBoxRect.left, kMuteBoxRect.top, "mute box");
    ExpectDrawnAt(frame, art::LevelGlyph(c.level), kGlyphRect.left, kGlyphRect.top, "glyph");
    // Away from the elements the panel shows, over the fill where it is clear.
    for (const auto& [x, y] :
         std::vector<std::pair<int, int>>{{0, 0}, {31, 31}, {25, 2}, {0, 31}}) {
      // The sampled points must stay clear of the knob at each level above, and of the mute box
      // and glyph. A point that an element covers would fail here though the panel is drawn
      // rightly.
      const std::uint32_t panel = art::Background().At(x, y);
      EXPECT_EQ(frame.At(x, y), (panel >> 24) != 0 ? panel : kFillColour) << x << "," << y;
    }
  }
}

// FLTK keeps a menu tree as one flat array: a submenu's title is followed by its rows, and an
// entry with null text closes that level. The expected rows are therefore in array order, with the
// closing entries among them.
TEST(FltkMenu, MirrorsTheTreeWithSubmenusDividersAndMarks) {
  OptionMenu options(FltkWidgetWindow::kKeepSystemVolumeCaption);
  options.SetChecked(MenuItem::RestoreVolume, true);
  options.SetChecked(MenuItem::SmallKnob, true);
  options.SetChecked(MenuItem::MuteOnExit, true);
  options.SetSnapshotCaption(std::string(kSnapshotCaptionStem) + "(07:MUTE)");
  // The second field carries the mark: it is true for "A & B" alone, and that row alone is
  // expected to have FL_MENU_VALUE among the outputs.
  options.SetOutputs({{"Speakers", false, true, "s"}, {"A & B", true, true, "ab"}});
  const FltkMenu menu(options);
  // ItemAt is asked by the entry's address, so the test passes pointers into this array and not
  // copies of its entries.
  const Fl_Menu_Item* items = menu.items();

  struct Row {
    std::optional<MenuCommand> item;  // none: the end of a (sub)menu
    int flags;
    // Needed where the row's text differs from the caption, as for the outputs. "A & B" must
    // become "A && B", since FLTK takes a single ampersand in a label as the mark of a shortcut
    // letter.
    const char* text = nullptr;  // where it is not the item's caption
  };
  // The last two closing rules differ: the one after the outputs ends their submenu, the one after
  // Exit ends the whole array. A missing or extra entry shifts the rows below it and fails them
  // too.
  const std::vector<Row> expected{
      {MenuItem::StartupVolumeMenu, FL_SUBMENU},
      {MenuItem::KeepSystemVolume, FL_MENU_TOGGLE},
      {MenuItem::RestoreVolume, FL_MENU_TOGGLE | FL_MENU_VALUE},
      {std::nullopt, 0},
      {MenuItem::KnobSizeMenu, FL_SUBMENU},
      {MenuItem::SmallKnob, FL_MENU_TOGGLE | FL_MENU_VALUE},
      {MenuItem::LargeKnob, FL_MENU_TOGGLE},
      {std::nullopt, 0},
      {MenuItem::HoverFocus, FL_MENU_TOGGLE},
      {MenuItem::MuteOnExit, FL_MENU_TOGGLE | FL_MENU_VALUE},
      {MenuItem::OutputMenu, FL_SUBMENU},
      {MenuCommand{MenuItem::Output, 0}, FL_MENU_RADIO, "Speakers"},
      {MenuCommand{MenuItem::Output, 1}, FL_MENU_RADIO | FL_MENU_VALUE, "A && B"},
      {std::nullopt, 0},
      {MenuItem::StartAtLogin, FL_MENU_TOGGLE},
      {MenuItem::ShowMicrophone, FL_MENU_TOGGLE | FL_MENU_DIVIDER},
      {MenuItem::About, FL_MENU_DIVIDER},
      {MenuItem::Exit, 0},
      {std::nullopt, 0},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "entry " << i);
    EXPECT_EQ(menu.ItemAt(&items[i]), expected[i].item);
    EXPECT_EQ(items[i].flags, expected[i].flags);
    if (expected[i].text) {
      EXPECT_STREQ(items[i].text, expected[i].text);
    } else if (expected[i].item) {
      // Compared as string_view, by content: two equal captions at different addresses must pass.
      EXPECT_EQ(std::string_view(items[i].text), options.Caption(expected[i].item->item));
    } else {
      EXPECT_EQ(items[i].text, nullptr);
    }
  }
  // FLTK's popup returns null when the user dismisses the menu, and that must come out as no
  // command.
  EXPECT_EQ(menu.ItemAt(nullptr), std::nullopt);
  // The Linux widget keeps the system's volume, not Windows'.
  EXPECT_STREQ(items[1].text, "起動時のシステムの設定を有効");
}

TEST(FltkMenu, WithoutOutputsOneDisabledRowSaysSo) {
  OptionMenu options(FltkWidgetWindow::kKeepSystemVolumeCaption);
  options.SetOutputs({});
  const FltkMenu menu(options);
  const Fl_Menu_Item* items = menu.items();
  // The search has no bound of its own: it relies on the output submenu's title being in the array
  // even when there are no outputs.
  std::size_t i = 0;
  while (menu.ItemAt(&items[i]) != MenuCommand{MenuItem::OutputMenu}) ++i;
  EXPECT_STREQ(items[i + 1].text, "(出力先がありません)");
  // The placeholder is a radio row like the real outputs but inactive, so it can be read and not
  // picked.
  EXPECT_EQ(items[i + 1].flags, FL_MENU_RADIO | FL_MENU_INACTIVE);
  EXPECT_EQ(items[i + 2].text, nullptr);
}

// The name must match whole, so "Xft.dpix" and "*dpi" do not count. The value must be a usable
// number with nothing after it but white space: "192dpi", zero, negatives, nan and 1e300 all give
// no value. Exact comparison of doubles is fine, as 120.5 has an exact binary form.
TEST(DesktopSettingsText, XftDpiFromTheResourceDatabase) {
  struct Case {
    const char* resources;
    std::optional<double> dpi;
  };
  for (const Case& c : {
           Case{"Xft.dpi:\t192\n", 192},
           Case{"Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 144},
           Case{"Xft.dpi: 120.5", 120.5},
           Case{"  Xft.dpi  :\t96\r\n", 96},
           Case{"Xft.dpi:\t96\nXft.dpi:\t192\n", 192},  // the last one counts
           Case{"", std::nullopt},
           Case{"Xcursor.size:\t24\n", std::nullopt},
           Case{"*dpi:\t192\n", std::nullopt},
           Case{"Xft.dpix:\t192\n", std::nullopt},
           Case{"Xft.dpi:\n", std::nullopt},
           Case{"Xft.dpi:\tlarge\n", std::nullopt},
           Case{"Xft.dpi:\t192dpi\n", std::nullopt},
           Case{"Xft.dpi:\t0\n", std::nullopt},
           Case{"Xft.dpi:\t-96\n", std::nullopt},
           Case{"Xft.dpi:\tnan\n", std::nullopt},
           Case{"Xft.dpi:\t1e300\n", std::nullopt},
           Case{"Xft.dpi", std::nullopt},
       }) {
    EXPECT_EQ(XftDpiFromResources(c.resources), c.dpi) << c.resources;
  }
}

// XSETTINGS blobs built field by field, in either byte order.
class Blob {
 public:
  // The count is written as given and not worked out from the settings added later, so a test can
  // claim more settings than it supplies. The header comes to 12 bytes: the order byte with three
  // of padding, the serial and the count.
  explicit Blob(bool bigEndian, std::uint32_t count) : big_(bigEndian) {
    bytes_ = {static_cast<unsigned char>(bigEndian ? 1 : 0), 0, 0, 0};
    Card(7, 4);  // serial
    Card(count, 4);
  }
  // Appends the low SIZE bytes of the value in the blob's order. 500 is 0x1F4, so in four bytes it
  // becomes F4 01 00 00 little-endian and 00 00 01 F4 big-endian.
  Blob& Card(std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
      const int shift = 8 * (big_ ? size - 1 - i : i);
      bytes_.push_back(static_cast<unsigned char>(value >> shift));
    }
    return *this;
  }
  // Pads to four by the length of the whole blob, which works because the fields before a text end
  // on a multiple of four. "Net/DoubleClickTime" has 19 bytes: as a first setting it runs from 16
  // to 35, and one zero takes it to 36.
  Blob& Text(std::string_view text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    while (bytes_.size() % 4 != 0) bytes_.push_back(0);
    return *this;
  }
  Blob& Header(int type, std::string_view name) {
    bytes_.push_back(static_cast<unsigned char>(type));
    bytes_.push_back(0);
    // The length counts the name without its padding; a reader has to round it up to find the next
    // field.
    Card(static_cast<std::uint32_t>(name.size()), 2);
    Text(name);
    return Card(3, 4);  // last-change serial
  }
  Blob& Integer(std::string_view name, std::int32_t value) {
    // The cast keeps the bits, so -1 is stored as four FF bytes and reads back as -1.
    return Header(0, name).Card(static_cast<std::uint32_t>(value), 4);
  }
  Blob& String(std::string_view name, std::string_view value) {
    return Header(1, name).Card(static_cast<std::uint32_t>(value.size()), 4).Text(value);
  }
  // The eight zero bytes are the four 16-bit channels. A reader looking for a later setting must
  // step over just that many.
  Blob& Colour(std::string_view name) { return Header(2, name).Card(0, 4).Card(0, 4); }
  // Cuts from the end, to break off a value halfway. BY must not exceed the size, or the
  // subtraction wraps to a huge length.
  Blob& Truncate(std::size_t by) {
    bytes_.resize(bytes_.size() - by);
    return *this;
  }
  // Returns a copy, so the bytes outlive the temporary Blob that a chain of calls in a case table
  // is built on.
  std::vector<unsigned char> bytes() const { return bytes_; }

 private:
  bool big_;
  std::vector<unsigned char> bytes_;
};

TEST(DesktopSettingsText, DoubleClickTimeFromXSettings) {
  // Static, so the lambda in the table below can use it without capturing it.
  static constexpr std::string_view kName = "Net/DoubleClickTime";
  struct Case {
    const char* what;
    std::vector<unsigned char> blob;
    std::optional<std::int32_t> value;
  };
  // Damaged blobs must give no value and no read past their end. The string length 0xFFFFFFF0
  // tests the sums: its text would begin at byte 40, and 40 plus that length wraps in 32 bits to
  // 24, which looks like a place inside the data. An unknown type hides what follows, since its
  // size cannot be known.
  const std::vector<Case> cases{
      {"little-endian", Blob(false, 1).Integer(kName, 1000).bytes(), 1000},
      {"big-endian", Blob(true, 1).Integer(kName, 250).bytes(), 250},
      {"after other settings",
       Blob(false, 4)
           .String("Net/ThemeName", "Adwaita")
           .Colour("Gtk/Colour")
           .Integer("Net/DoubleClickDistance", 5)
           .Integer(kName, 600)
           .bytes(),
       600},
      {"big-endian after a string",
       Blob(true, 2).String("Gtk/FontName", "Sans 10").Integer(kName, 321).bytes(), 321},
      {"not among them", Blob(false, 1).Integer("Net/CursorBlinkTime", 1200).bytes(), {}},
      {"only a prefix of the name", Blob(false, 1).Integer("Net/DoubleClick", 500).bytes(), {}},
      {"as a string", Blob(false, 1).String(kName, "500").bytes(), {}},
      {"no settings", Blob(false, 0).bytes(), {}},
      {"empty", {}, {}},
      {"header only", {0, 0, 0, 0}, {}},
      {"unknown byte order",
       [] {
         auto b = Blob(false, 1).Integer(kName, 500).bytes();
         // Only 0 and 1 name a byte order. The rest of the blob stays valid, so this byte alone
         // must cause the refusal.
         b[0] = 2;
         return b;
       }(),
       {}},
      {"value cut off", Blob(false, 1).Integer(kName, 500).Truncate(2).bytes(), {}},
      {"count beyond the data", Blob(false, 3).Integer("Net/Other", 1).bytes(), {}},
      {"huge count", Blob(false, 0xFFFFFFFFu).Integer("Net/Other", 1).bytes(), {}},
      {"name longer than the data",
       Blob(false, 1).Card(0, 1).Card(0, 1).Card(60000, 2).bytes(),
       {}},
      {"string longer than the data",
       Blob(false, 2).Header(1, "Net/ThemeName").Card(0xFFFFFFF0u, 4).Integer(kName, 9).bytes(),
       {}},
      {"unknown type before it", Blob(false, 2).Header(7, "X").Integer(kName, 500).bytes(), {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(XSettingsInteger(c.blob, kName), c.value) << c.what;
  }
}

// What the widget takes: the desktop's value where it is usable, else the default.
TEST(DesktopSettingsText, TheDesktopsValuesOrTheDefaults) {
  static constexpr std::string_view kName = "Net/DoubleClickTime";
  // Fractions are rounded to the nearest whole, halves up: 120.5 gives 121 and 143.4 gives 143. A
  // missing or unusable value gives 96.
  for (const auto& [resources, dpi] : std::vector<std::pair<std::string, int>>{
           {"Xft.dpi:\t192\n", 192},
           {"Xft.dpi:\t120.5\n", 121},
           {"Xft.dpi:\t143.4\n", 143},
           {"Xft.dpi:\t0\n", 96},
           {"Xcursor.size:\t24\n", 96},
       }) {
    EXPECT_EQ(DesktopDpiFromResources(resources), dpi) << resources;
  }
  // 1 and 5000 are kept as they are, while 0, -1 and 5001 fall back to 400. An excessive time is
  // replaced, not clamped to 5000.
  for (const auto& [ms, taken] : std::vector<std::pair<std::int32_t, int>>{
           {250, 250}, {1, 1}, {5000, 5000}, {5001, 400}, {0, 400}, {-1, 400}}) {
    // Even times are built big-endian and odd ones little-endian, so one table covers both orders.
    // For -1 the remainder is -1, not 0, which makes it little-endian.
    EXPECT_EQ(DoubleClickMsFromXSettings(Blob(ms % 2 == 0, 1).Integer(kName, ms).bytes()), taken)
        << ms;
  }
  EXPECT_EQ(DoubleClickMsFromXSettings({}), 400);
}

TEST(DoubleClick, PairsTwoPressesWithinTheTimeAndPlace) {
  constexpr int kLeft = 1, kRight = 3, kBackground = 0, kMuteBox = 2;
  // The time is 32 bits wide and wraps, as the X server's does. The last field is the answer
  // expected for this press, given those before it in the case.
  struct Press {
    std::uint32_t ms;
    int x, y, button, element;
    bool doubleClick;
  };
  struct Case {
    const char* what;
    int threshold;
    std::vector<Press> presses;
  };
  // Times are compared by unsigned difference. From 0xFFFFFF00 to 0x40 is 0x140, or 320 ms, which
  // still pairs under 400; from 5000 back to 4900 wraps to over four billion and does not. A
  // finished pair is used up, so a third quick press is a first one again, while a press that came
  // too late starts the next pair itself.
  const std::vector<Case> cases{
      {"100 ms apart",
       400,
       {{1000, 5, 5, kLeft, kBackground, false}, {1100, 5, 5, kLeft, kBackground, true}}},
      {"at the threshold",
       400,
       {{0, 5, 5, kLeft, kBackground, false}, {400, 5, 5, kLeft, kBackground, true}}},
      {"600 ms apart",
       400,
       {{0, 5, 5, kLeft, kBackground, false}, {600, 5, 5, kLeft, kBackground, false}}},
      {"600 ms under a 1000 ms desktop",
       1000,
       {{0, 5, 5, kLeft, kBackground, false}, {600, 5, 5, kLeft, kBackground, true}}},
      {"a third press starts afresh",
       400,
       {{0, 5, 5, kLeft, kBackground, false},
        {100, 5, 5, kLeft, kBackground, true},
        {200, 5, 5, kLeft, kBackground, false},
        {300, 5, 5, kLeft, kBackground, true}}},
      {"slow then quick",
       400,
       {{0, 5, 5, kLeft, kMuteBox, false},
        {900, 5, 5, kLeft, kMuteBox, false},
        {1000, 5, 5, kLeft, kMuteBox, true}}},
      {"too far apart",
       400,
       {{0, 5, 5, kLeft, kBackground, false}, {50, 15, 5, kLeft, kBackground, false}}},
      {"within the slop",
       400,
       {{0, 5, 5, kLeft, kBackground, false},
        {50, 5 + kDoubleClickSlop, 5 - kDoubleClickSlop, kLeft, kBackground, true}}},
      {"another button",
       400,
       {{0, 5, 5, kRight, kBackground, false}, {50, 5, 5, kLeft, kBackground, false}}},
      {"another element",
       400,
       {{0, 5, 5, kLeft, kMuteBox, false}, {50, 5, 5, kLeft, kBackground, false}}},
      {"across the clock's wrap",
       400,
       {{0xFFFFFF00u, 5, 5, kLeft, kBackground, false}, {0x40, 5, 5, kLeft, kBackground, true}}},
      {"clock going back",
       400,
       {{5000, 5, 5, kLeft, kBackground, false}, {4900, 5, 5, kLeft, kBackground, false}}},
      {"no threshold given",
       0,
       {{0, 5, 5, kLeft, kBackground, false},
        {kDefaultDoubleClickMs, 5, 5, kLeft, kBackground, true}}},
  };
  for (const Case& c : cases) {
    // A fresh detector for each case, as it remembers the last press and would pair it with the
    // next case's first.
    DoubleClickDetector detector(c.threshold);
    for (std::size_t i = 0; i < c.presses.size(); ++i) {
      const Press& p = c.presses[i];
      EXPECT_EQ(detector.Press(p.ms, p.x, p.y, p.button, p.element), p.doubleClick)
          << c.what << ", press " << i;
    }
  }
}

TEST(PixelRepeat, EachPixelBecomesABlock) {
  // Two by two RGB: red, green / blue, white.
  const std::vector<unsigned char> picture{255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  for (const int scale : {1, 2, 3}) {
    const std::vector<unsigned char> out = RepeatPixels(picture, 2, 2, 3, scale);
    const int side = 2 * scale;
    ASSERT_EQ(out.size(), static_cast<std::size_t>(side * side * 3)) << scale;
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        // Dividing by the scale finds the source pixel. At scale 2, x 3 and y 1 come from column 1
        // of row 0, byte 3 of the picture (green), and land at byte (1 * 4 + 3) * 3 = 21 of the
        // output.
        const std::size_t from = static_cast<std::size_t>(((y / scale) * 2 + x / scale) * 3);
        const std::size_t at = static_cast<std::size_t>((y * side + x) * 3);
        for (std::size_t c = 0; c < 3; ++c) {
          EXPECT_EQ(out[at + c], picture[from + c]) << scale << " at " << x << "," << y;
        }
      }
    }
  }
  // A scale of 0 gives the picture back unchanged, as a scale of 1 does.
  EXPECT_EQ(RepeatPixels(picture, 2, 2, 3, 0), picture);
  // Three by three RGB needs 27 bytes and the picture has 12, so the result is empty and nothing
  // is read past the end.
  EXPECT_TRUE(RepeatPixels(picture, 3, 3, 3, 2).empty());  // fewer pixels than it says
}

// A failed start's one line: why each candidate passed over did not serve,
// then why the chosen one did not, in their own words; a candidate with
// nothing to say adds nothing.
TEST(StartFailureLine, SaysWhyEachDriverDidNotServeInTurn) {
  // The name matches no ALSA device, so Open fails and leaves the driver with a real reason for
  // the line to quote.
  AlsaMixerDriver noDevice("sorami_no_such_device");
  ASSERT_FALSE(noDevice.Open());
  const std::string server = "no sound server is set up here (PulseAudio or PipeWire)";
  const std::string line =
      StartFailureLine({{CandidateStep::Made, server}, {CandidateStep::Opened, ""}}, noDevice);
  // The second candidate's empty reason must leave no trace: the server's words are followed
  // directly by ", and" and ALSA's part, with no stray comma between them.
  const std::string start = "sorami: " + server + ", and ALSA's default device has no mixer: ";
  // This has to be an ASSERT: substr below throws when the line is shorter than its expected
  // start.
  ASSERT_EQ(line.substr(0, start.size()), start);
  const std::string alsa = line.substr(start.size());
  // ALSA's own wording can differ between systems, so the test asks for some reason, and for one
  // other than the missing volume control, which could be found only after a successful open.
  EXPECT_FALSE(alsa.empty());
  EXPECT_NE(alsa, "it has no Master volume control") << "the device did not even open";
  EXPECT_EQ(line.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace sorami
