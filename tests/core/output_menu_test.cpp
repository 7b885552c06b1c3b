// The outputs submenu: its rows from what the driver keeps, the choice of a
// default, and output names made safe to show.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/mixer_start.h"
#include "core/output_caption.h"
#include "core/widget_app.h"
#include "tests/support/core_fakes.h"
#include "tests/support/fake_driver.h"

namespace sorami {
namespace {

TEST(OutputCaption, SafeAndShortWithoutCuttingACharacter) {
  struct Case {
    std::string name;
    std::size_t columns;
    std::string shown;
  };
  const std::vector<Case> cases{
      {"Built-in Audio Analog Stereo", 40, "Built-in Audio Analog Stereo"},
      {"", 40, ""},
      {"スピーカー (Realtek)", 40, "スピーカー (Realtek)"},
      {"\"quoted\" & 'single' <b>", 40, "\"quoted\" & 'single' <b>"},
      // Exactly the width stays whole; one more is shortened.
      {std::string(40, 'a'), 40, std::string(40, 'a')},
      {std::string(41, 'a'), 40, std::string(39, 'a') + "…"},
      // Wide characters count two: 20 fit in 40 columns, 19 and the ellipsis when shortened.
      {"ああああああああああああああああああああ", 40, "ああああああああああああああああああああ"},
      {"あああああああああああああああああああああ", 40, "あああああああああああああああああああ…"},
      // A wide character that would pass the width is left out whole.
      {"abcあいう", 6, "abcあ…"},
      {"abcdあいう", 6, "abcd…"},
      // Spaces before the cut go.
      {"abcd  efghij", 7, "abcd…"},
      // Emoji are wide; a joined sequence and its modifiers stay together.
      {"🔊🔊🔊🔊", 6, "🔊🔊…"},
      {"ab👩‍👩‍👧xyz", 4, "ab…"},
      {"ab👩‍👩‍👧xyz", 5, "ab👩‍👩‍👧…"},
      {"ab👍🏽👍🏽", 5, "ab👍🏽…"},
      {"e\xCC\x81"
       "e\xCC\x81"
       "e\xCC\x81",
       2, "e\xCC\x81…"},
      {"🇯🇵🇯🇵🇯🇵", 4, "🇯🇵…"},
      // Bytes that are no character, and controls, are shown safely.
      {"a\xFF"
       "b",
       40,
       "a\xEF\xBF\xBD"
       "b"},
      {"a\xE3\x81", 40, "a\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xC0\xAF", 40, "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong '/'
      {"\xED\xA0\x80", 40, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"one\ntwo\tthree", 40, "one two three"},
      {"left\xE2\x80\xAEright", 40, "leftright"},  // a right-to-left override goes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OutputCaption(c.name, c.columns), c.shown) << c.name;
  }
}

TEST(OutputCaption, AmpersandsDoubledForTheMenus) {
  EXPECT_EQ(DoubledAmpersands("A&B && C"), "A&&B &&&& C");
  EXPECT_EQ(DoubledAmpersands("none"), "none");
}

using testing::FakeDesktop;
using testing::FakeTimer;
using testing::MemoryProfileStore;
using testing::RecordingFatal;

class OutputMenuTest : public ::testing::Test {
 protected:
  void Launch(bool withOutputs = true) {
    auto owned = std::make_unique<FakeMixerDriver>(script);
    driver = owned.get();
    if (withOutputs) owned->outputs = &outputs;
    mixer = std::make_unique<MasterMixer>(std::move(owned));
    const std::optional<VolumeRange> volume = StartMixer(*mixer, fatal);
    ASSERT_TRUE(volume);
    app = std::make_unique<WidgetApp>(*mixer, *volume, settings, desktop, timer, fatal);
    ASSERT_TRUE(app->Load());
  }
  // A right press on the background opens the menu; PICK is what the user takes.
  void Popup(std::optional<MenuCommand> pick = std::nullopt) {
    desktop.nextPick = pick;
    app->BackgroundPress(MouseButton::Right);
  }

  FakeMixerScript script;
  FakeMixerDriver* driver = nullptr;
  FakeOutputChoice outputs;
  std::unique_ptr<MasterMixer> mixer;
  MemoryProfileStore store;
  SettingsFile settings{store};
  FakeDesktop desktop;
  FakeTimer timer;
  RecordingFatal fatal;
  std::unique_ptr<WidgetApp> app;
};

TEST_F(OutputMenuTest, ListsTheOutputsInOrderAndChoosingOneAsksForIt) {
  outputs.outputs = {{"alsa_output.pci", "Built-in Audio"},
                     {"bluez_sink.headset", "ヘッドホン & マイク"},
                     {"no-description", ""}};
  outputs.defaultId = "bluez_sink.headset";
  Launch();
  Popup(MenuCommand{MenuItem::Output, 0});
  EXPECT_EQ(desktop.shownOutputs,
            (std::vector<OutputRow>{{"Built-in Audio", false, true, "alsa_output.pci"},
                                    {"ヘッドホン & マイク", true, true, "bluez_sink.headset"},
                                    {"no-description", false, true, "no-description"}}));
  EXPECT_EQ(outputs.requests, std::vector<std::string>{"alsa_output.pci"});

  // The next opening shows what the system made the default.
  Popup();
  EXPECT_TRUE(desktop.shownOutputs[0].checked);
  EXPECT_FALSE(desktop.shownOutputs[1].checked);
  // Nothing of this goes into the settings file.
  EXPECT_TRUE(store.writes.empty());
}

TEST_F(OutputMenuTest, ARefusalOrAnOutputGoneLeavesTheMarkOnTheRealDefault) {
  outputs.outputs = {{"a", "A"}, {"b", "B"}};
  outputs.defaultId = "a";
  Launch();
  outputs.refuse = true;
  Popup(MenuCommand{MenuItem::Output, 1});
  EXPECT_EQ(outputs.requests, std::vector<std::string>{"b"});
  Popup();
  EXPECT_TRUE(desktop.shownOutputs[0].checked);
  EXPECT_FALSE(desktop.shownOutputs[1].checked);

  // "b" goes while the menu is open: the request names it, the system refuses.
  outputs.refuse = false;
  Popup();
  outputs.outputs.pop_back();
  app->RunMenuCommand(MenuCommand{MenuItem::Output, 1});
  EXPECT_EQ(outputs.defaultId, "a");
  Popup();
  EXPECT_EQ(desktop.shownOutputs, (std::vector<OutputRow>{{"A", true, true, "a"}}));
  // A row past the end, or the disabled one, asks nothing.
  app->RunMenuCommand(MenuCommand{MenuItem::Output, 7});
  EXPECT_EQ(outputs.requests.size(), 2u);
  EXPECT_TRUE(fatal.messages.empty());
}

TEST_F(OutputMenuTest, WithoutOutputsOrWithoutTheChoiceTheRowsAreDisabled) {
  struct Case {
    const char* what;
    bool driverLists;
    std::vector<OutputDevice> listed;
    bool canChoose;
    std::vector<OutputRow> shown;
  };
  const std::vector<Case> cases{
      {"no outputs", true, {}, true, {{std::string(kNoOutputsCaption), false, false, ""}}},
      {"a driver without a list",
       false,
       {{"x", "X"}},
       true,
       {{std::string(kNoOutputsCaption), false, false, ""}}},
      {"choosing not allowed",
       true,
       {{"x", "X"}, {"y", "Y"}},
       false,
       {{"X", true, false, "x"}, {"Y", false, false, "y"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    outputs = {};
    outputs.outputs = c.listed;
    outputs.defaultId = "x";
    outputs.canChoose = c.canChoose;
    Launch(c.driverLists);
    Popup(MenuCommand{MenuItem::Output, 0});
    EXPECT_EQ(desktop.shownOutputs, c.shown);
    EXPECT_TRUE(outputs.requests.empty());
  }
}

// An empty jack, HDMI without a display: listed greyed, never asked for; the
// default among them keeps its mark.
TEST_F(OutputMenuTest, AnOutputThatCannotPlayNowIsGreyedAndNotChosen) {
  outputs.outputs = {{"hdmi", "HDMI", false}, {"speakers", "Speakers"}, {"jack", "Jack", false}};
  outputs.defaultId = "hdmi";
  Launch();
  for (const std::size_t row : {0u, 2u}) {
    Popup(MenuCommand{MenuItem::Output, row});
    EXPECT_EQ(desktop.shownOutputs, (std::vector<OutputRow>{{"HDMI", true, false, "hdmi"},
                                                            {"Speakers", false, true, "speakers"},
                                                            {"Jack", false, false, "jack"}}));
  }
  EXPECT_TRUE(outputs.requests.empty());
  // Plugged in: choosable at the next opening.
  outputs.outputs[2].playable = true;
  Popup(MenuCommand{MenuItem::Output, 2});
  EXPECT_TRUE(desktop.shownOutputs[2].enabled);
  EXPECT_EQ(outputs.requests, std::vector<std::string>{"jack"});
}

// The poll rule holds an announcement back for a period after the user's
// input, and a right press on the background is one; a choice of output
// is not held: its level shows as soon as the system announces it.
TEST_F(OutputMenuTest, TheChosenOutputShowsAtItsAnnouncementNotAtTheNextPoll) {
  outputs.outputs = {{"a", "A"}, {"b", "B"}};
  outputs.defaultId = "a";
  script.volume = 3276 * 10;
  Launch();
  const int startsBefore = timer.starts;
  Popup(MenuCommand{MenuItem::Output, 1});
  ASSERT_EQ(outputs.defaultId, "b");
  EXPECT_EQ(timer.starts, startsBefore + 1) << "the poll still waits a full period";
  script.volume = 3276 * 5;  // what b holds, as the system announces it
  app->MixerAnnounced();
  EXPECT_EQ(app->widget().level(), 5);
  script.volume = 3276 * 6;  // and what follows before the next tick
  app->MixerAnnounced();
  EXPECT_EQ(app->widget().level(), 6);

  // An input after the choice holds announcements again.
  app->Wheel(WheelStep::Up);
  script.volume = 3276 * 12;
  app->MixerAnnounced();
  EXPECT_EQ(app->widget().level(), 7);

  // Another menu choice (not an output) is an input like the press.
  app->PollTick();
  Popup(MenuCommand{MenuItem::HoverFocus});
  script.volume = 3276 * 2;
  app->MixerAnnounced();
  EXPECT_EQ(app->widget().level(), 12);
  EXPECT_TRUE(fatal.messages.empty());
}

TEST_F(OutputMenuTest, AnAnnouncementHeldWhileTheMenuWasOpenShowsWhenTheChoiceCloses) {
  outputs.outputs = {{"a", "A"}, {"b", "B"}};
  outputs.defaultId = "a";
  Launch();
  struct Case {
    const char* what;
    std::function<void()> press;
    bool chooses;
    float shown;
  };
  const std::vector<Case> cases{
      // The announcement came while the poll was stopped for the menu (or,
      // on some systems, while the request let messages in).
      {"from the background, an output chosen", [&] { app->BackgroundPress(MouseButton::Right); },
       true, 8},
      {"from the background, the menu closed", [&] { app->BackgroundPress(MouseButton::Right); },
       false, 0},
      // Under the knob's and the level's menus the poll runs on, but the
      // pointer's last move over the knob holds announcements.
      {"from the knob, an output chosen", [&] { app->KnobPress(MouseButton::Right, 3); }, true, 8},
      {"from the knob, the menu closed", [&] { app->KnobPress(MouseButton::Right, 3); }, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    script.volume = 0;
    app->PollTick();
    app->KnobMove(3);  // the pointer passes over the knob on its way
    ASSERT_EQ(app->widget().level(), 0);
    desktop.nextPick = c.chooses ? std::optional(MenuCommand{MenuItem::Output, 1}) : std::nullopt;
    desktop.onPopup = [&](const OptionMenu&) {
      script.volume = 3276 * 8;
      app->MixerAnnounced();
    };
    c.press();
    desktop.onPopup = nullptr;
    EXPECT_EQ(app->widget().level(), c.shown);
    app->KnobRelease();
  }
  EXPECT_TRUE(fatal.messages.empty());
}

// The driver reads what was announced (its outputs' list among it) before the
// widget polls, and an announcement it finds no news in polls nothing.
TEST_F(OutputMenuTest, AnAnnouncementLetsTheDriverReadWhatCameBeforeThePoll) {
  Launch();
  timer.Start();
  app->PollTick();
  const int before = driver->announcementReads();
  script.volume = 3276 * 5;
  script.announcementsAreNews = false;
  app->MixerAnnounced();
  EXPECT_EQ(driver->announcementReads(), before + 1);
  EXPECT_NE(app->widget().level(), 5);
  script.announcementsAreNews = true;
  app->MixerAnnounced();
  EXPECT_EQ(driver->announcementReads(), before + 2);
  EXPECT_EQ(app->widget().level(), 5);
}

TEST(OptionMenuTree, TheOutputsFollowMuteOnExitThenStartAtLoginThenTheSeparator) {
  const auto tree = MenuTree();
  ASSERT_EQ(tree.size(), static_cast<std::size_t>(kMenuItemCount));
  std::vector<MenuItem> order;
  for (const MenuEntry& entry : tree) order.push_back(entry.item);
  const auto at = std::find(order.begin(), order.end(), MenuItem::MuteOnExit) - order.begin();
  EXPECT_EQ(tree[at + 1].item, MenuItem::OutputMenu);
  EXPECT_EQ(tree[at + 1].caption, "出力先");
  EXPECT_EQ(tree[at + 1].kind, MenuKind::Submenu);
  EXPECT_EQ(tree[at + 2].kind, MenuKind::OutputRows);
  EXPECT_EQ(tree[at + 2].depth, 1);
  EXPECT_EQ(tree[at + 3].item, MenuItem::StartAtLogin);
  EXPECT_EQ(tree[at + 3].depth, 0);
  EXPECT_EQ(tree[at + 4].item, MenuItem::ShowMicrophone);
  EXPECT_EQ(tree[at + 4].kind, MenuKind::CheckItem);
  EXPECT_EQ(tree[at + 5].item, MenuItem::SeparatorAboveAbout);
}

}  // namespace
}  // namespace sorami
