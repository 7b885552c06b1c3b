/*
 * Runs the whole application object on fakes and checks what reaches the settings store, the
 * desktop, the timer and the mixer. A test prepares the script, the desktop and the stored keys,
 * launches, acts as the user and then reads the fakes back. The driver shares the script, so
 * changing it after a launch plays a change made outside the application. Levels run from 0 to 20,
 * and the raw range 0 to 65535 gives 3276 units a level, cut down from 3276.75. Positions are
 * stored in twips and used in pixels, 15 twips to a pixel unless a test sets another factor.
 */
#include "core/widget_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/mixer_start.h"
#include "settings/platform_settings.h"
#include "tests/settings/temp_dir.h"
#include "tests/support/core_fakes.h"
#include "tests/support/fake_driver.h"

namespace sorami {
namespace {

using testing::FakeDesktop;
using testing::FakeLoginStart;
using testing::FakeTimer;
using testing::MemoryProfileStore;
using testing::RecordingFatal;

// Holds the fakes and the application built on them. Launch may run several times in one test; the
// store, desktop and timer keep their state in between, so a later launch behaves as a restart
// unless the test clears them. Members are destroyed in reverse order of declaration, which ends
// app before the mixer, settings, desktop, timer and fatal reporter it was given.
class WidgetAppTest : public ::testing::Test {
 protected:
  // Starts the process as the entry does: mixer first, then the load sequence;
  // the microphone's with BESIDE where the output's widget opened it.
  bool Launch(DeviceKind kind = DeviceKind::Output, std::optional<PixelPoint> beside = {}) {
    // The previous application was built on the previous mixer, so it has to go before that mixer
    // is replaced below.
    app.reset();
    auto owned = std::make_unique<FakeMixerDriver>(script);
    // Taken before the move empties owned. The pointer owns nothing and is good only until the
    // next launch replaces the mixer.
    driver = owned.get();
    mixer = std::make_unique<MasterMixer>(std::move(owned));
    const std::optional<VolumeRange> volume = StartMixer(*mixer, fatal);
    // On this path app stays empty, so a test that expects the mixer start to fail must not use it
    // afterwards.
    if (!volume) return false;
    app = std::make_unique<WidgetApp>(*mixer, *volume, settings, desktop, timer, fatal, kind);
    // Has to come before Load, because Load is what places the window.
    if (beside) app->PlaceBesideAtFirstStart(*beside);
    return app->Load();
  }
  void Set(const std::string& key, const std::string& value) {
    store.values[{"Data", key}] = value;
  }
  // An absent key comes back as a marker text, which lets a test show that a key was left out.
  std::string Get(const std::string& key) { return store.Value(key).value_or("<missing>"); }
  const OptionMenu& menu() { return app->menu(); }

  FakeMixerScript script;
  FakeMixerDriver* driver = nullptr;
  std::unique_ptr<MasterMixer> mixer;
  MemoryProfileStore store;
  SettingsFile settings{store};
  FakeDesktop desktop;
  FakeTimer timer;
  RecordingFatal fatal;
  std::unique_ptr<WidgetApp> app;
};

// With nothing stored the window is centred, here at (496, 353), and the store stays untouched
// until the exit writes the defaults.
TEST_F(WidgetAppTest, FirstStartCentresWithLargeKnobAndFirstExitWritesDefaults) {
  desktop.screenWidth = 1024;
  desktop.workAreaHeight = 738;
  script.volume = 3276 * 4;
  ASSERT_TRUE(Launch());
  EXPECT_EQ(desktop.position, (PixelPoint{(1024 - 32) / 2, (738 - 32) / 2}));
  EXPECT_EQ(desktop.events, (std::vector<std::string>{"place", "show"}));
  EXPECT_TRUE(timer.running);
  EXPECT_EQ(app->display().knobImage, KnobSize::Large);
  EXPECT_EQ(menu().Caption(MenuItem::KeepSystemVolume), desktop.keepSystemVolumeCaption);
  // Neither knob size is marked although the large knob is drawn: large is the fallback when no
  // size is checked.
  for (MenuItem item : {MenuItem::KeepSystemVolume, MenuItem::RestoreVolume, MenuItem::SmallKnob,
                        MenuItem::LargeKnob, MenuItem::HoverFocus, MenuItem::MuteOnExit}) {
    EXPECT_FALSE(menu().Checked(item));
  }
  EXPECT_EQ(app->widget().level(), 4);
  EXPECT_TRUE(store.writes.empty());

  // Stands for a move by the user. At 15 twips a pixel, 10 and 20 are saved as 150 and 300.
  desktop.position = {10, 20};
  app->DoubleClick();
  EXPECT_EQ(Get("BARSIZE"), "Large");
  EXPECT_EQ(Get("VOLMUTE_E"), "OFF");
  EXPECT_EQ(Get("ACTIVE_W"), "OFF");
  EXPECT_EQ(Get("X"), "150");
  EXPECT_EQ(Get("Y"), "300");
  // The exit writes VOLMUTE only when mute on exit is on.
  EXPECT_EQ(Get("VOLMUTE"), "<missing>");
  EXPECT_FALSE(driver->open());
  EXPECT_EQ(desktop.ends, 1);
}

TEST(OptionMenu, CaptionsInPopupOrder) {
  const std::vector<std::string_view> expected{
      "起動時のﾎﾞﾘｭｰﾑ設定",
      "起動時のWindowsの設定を有効",  // the caption the platform handed in
      "現在のﾎﾞﾘｭｰﾑを次回起動時にも有効",
      "ツマミの大きさ",
      "小",
      "大",
      "ｶｰｿﾙが来たら調節可能にする",
      "終了時にﾐｭｰﾄにする",
      "出力先",
      "",  // its rows come from the outputs as the menu opens
      "ログオン時に起動",
      "ﾏｲｸも表示する",
      "-",
      "バージョン情報",
      "-",
      "終了",
  };
  // The captions collected below are views, not copies, so each menu has to stay alive until its
  // list has been compared.
  const OptionMenu menu("起動時のWindowsの設定を有効");
  std::vector<std::string_view> captions;
  for (const MenuEntry& entry : MenuTree()) captions.push_back(menu.Caption(entry.item));
  EXPECT_EQ(captions, expected);

  // The microphone's menu names its inputs and has no item that opens itself.
  std::vector<std::string_view> inputExpected = expected;
  // Index 8 is the caption of the output submenu and index 11 the item that shows the microphone.
  // Replacing first and erasing second leaves both indexes as they are counted in the list above.
  inputExpected[8] = "入力元";
  inputExpected.erase(inputExpected.begin() + 11);
  const OptionMenu inputMenu("起動時のWindowsの設定を有効", DeviceKind::Input);
  captions.clear();
  for (const MenuEntry& entry : inputMenu.Tree()) {
    captions.push_back(inputMenu.Caption(entry.item));
    // The tree's own entry must carry the changed caption too, not just the lookup through
    // Caption.
    if (entry.item == MenuItem::OutputMenu) {
      EXPECT_EQ(entry.caption, "入力元");
    }
  }
  EXPECT_EQ(captions, inputExpected);
}

// Both directions use the same factor: the exit turns 100 and 7 pixels into 1200 and 84 twips. The
// odd work area height is there to pin the rounding of a half pixel.
TEST_F(WidgetAppTest, CentringFollowsTheDisplaysOwnFactor) {
  desktop.twipsPerPixel = 12;  // 120 dots per inch
  desktop.screenWidth = 1280;
  desktop.workAreaHeight = 1001;
  ASSERT_TRUE(Launch());
  EXPECT_EQ(desktop.position, (PixelPoint{624, 485}));  // (1001 - 32) / 2 = 484.5 rounds up
  desktop.position = {100, 7};
  app->DoubleClick();
  EXPECT_EQ(Get("X"), "1200");
  EXPECT_EQ(Get("Y"), "84");
}

// The load reads the mixer first, at level 15, and then writes the remembered level 7 and the
// mute. The stored 1500 and 3000 twips become 100 and 200 pixels.
TEST_F(WidgetAppTest, RestoreWithRememberedVolumeAndMute) {
  Set("X", "1500");
  Set("Y", "3000");
  Set("BARSIZE", "Small");
  Set("VOLSTART", "ON");
  Set("VOLLEVEL", "07");
  Set("VOLMUTE", "ON");
  script.volume = 3276 * 15;
  ASSERT_TRUE(Launch());
  EXPECT_EQ(desktop.position, (PixelPoint{100, 200}));
  EXPECT_EQ(script.volume, 7 * 3276);
  EXPECT_EQ(script.mute, 1);
  EXPECT_TRUE(menu().Checked(MenuItem::RestoreVolume));
  EXPECT_FALSE(menu().Checked(MenuItem::KeepSystemVolume));
  EXPECT_TRUE(menu().Checked(MenuItem::SmallKnob));
  EXPECT_EQ(menu().Caption(MenuItem::RestoreVolume), "現在のﾎﾞﾘｭｰﾑを次回起動時にも有効(7:MUTE)");
  const DisplayModel& shown = app->display();
  // The knob's top is 24 minus the level, so level 7 gives 17. The knob already shows the restored
  // level here, unlike the text.
  EXPECT_EQ(shown.knobTop, 17);
  EXPECT_EQ(shown.knobImage, KnobSize::Small);
  EXPECT_EQ(shown.muteBoxVisible, (std::array<bool, 2>{false, true}));
  // Text and glyph keep the level read at load until the first poll.
  EXPECT_EQ(shown.levelText, "15");
  app->PollTick();
  EXPECT_EQ(app->display().levelText, "07");
}

// VOLSTART decides whether the remembered level counts: with OFF, the stored 03 is ignored and the
// mixer gets no write at all. The other options are taken over regardless.
TEST_F(WidgetAppTest, RestoreWithoutRememberedVolumeKeepsTheSystemsAndTheOptions) {
  Set("X", "15");
  Set("BARSIZE", "large");  // only exactly "Large" is the large knob
  Set("VOLSTART", "OFF");
  Set("VOLLEVEL", "03");
  Set("VOLMUTE_E", "ON");
  Set("ACTIVE_W", "ON");
  script.volume = 3276 * 15;
  ASSERT_TRUE(Launch());
  EXPECT_EQ(desktop.position, (PixelPoint{1, 0}));  // "Y" missing reads as 0
  EXPECT_TRUE(driver->writes().empty());
  EXPECT_TRUE(menu().Checked(MenuItem::KeepSystemVolume));
  EXPECT_TRUE(menu().Checked(MenuItem::SmallKnob));
  EXPECT_FALSE(menu().Checked(MenuItem::LargeKnob));
  EXPECT_TRUE(menu().Checked(MenuItem::MuteOnExit));
  EXPECT_TRUE(menu().Checked(MenuItem::HoverFocus));
}

// A stored level is cut to a whole number and held within 0 to 20: 7.9 gives 7, 1e999 gives 20,
// and text that is no number gives 0. The level then goes to the mixer, so an unchecked value
// would become a raw volume outside the track.
TEST_F(WidgetAppTest, BadStoredValuesStayOnTheTrackAndInRange) {
  struct Case {
    const char* level;
    float expected;
  };
  for (const Case& c : {Case{"25", 20}, Case{"-4", 0}, Case{"abc", 0}, Case{"7.9", 7},
                        Case{"1e999", 20}, Case{"  12  ", 12}, Case{"20", 20}, Case{"00", 0}}) {
    // Each case begins with a fresh script and an empty store, because the previous launch has
    // already written its own level into the script.
    script = {};
    store.values.clear();
    Set("X", "1e300");
    Set("Y", "-9e99");
    Set("VOLSTART", "ON");
    Set("VOLLEVEL", c.level);
    ASSERT_TRUE(Launch()) << c.level;
    EXPECT_EQ(app->widget().level(), c.expected) << c.level;
    EXPECT_EQ(script.volume, RawFromLevel(c.expected, 3276)) << c.level;
    // These are the tops of levels 20 and 0, the two ends of the track.
    EXPECT_GE(app->display().knobTop, 4);
    EXPECT_LE(app->display().knobTop, 24);
    // Only the sign and a large size are pinned: coordinates too big for a pixel number must end
    // far out on their own side and not wrap round to the other.
    EXPECT_GT(desktop.position.x, 30000);
    EXPECT_LT(desktop.position.y, -30000);
  }
}

// Picking the restore item stores the level and mute of that moment at once, without waiting for
// the exit, and puts them in the item's caption.
TEST_F(WidgetAppTest, SnapshotCommandWritesLevelAndMuteAndCaption) {
  script.volume = 3276 * 12;
  script.mute = 1;
  ASSERT_TRUE(Launch());
  app->RunMenuCommand(MenuItem::RestoreVolume);
  EXPECT_EQ(Get("VOLSTART"), "ON");
  EXPECT_EQ(Get("VOLLEVEL"), "12");
  EXPECT_EQ(Get("VOLMUTE"), "ON");
  EXPECT_EQ(menu().Caption(MenuItem::RestoreVolume), "現在のﾎﾞﾘｭｰﾑを次回起動時にも有効(12:MUTE)");
  EXPECT_TRUE(menu().Checked(MenuItem::RestoreVolume));

  // Box 1 is the one shown while muted, and a click on it turns the mute off. The five notches
  // that follow bring level 12 down to 7.
  app->MuteBoxClick(1);
  app->Wheel(WheelStep::Down);
  app->Wheel(WheelStep::Down);
  app->Wheel(WheelStep::Down);
  app->Wheel(WheelStep::Down);
  app->Wheel(WheelStep::Down);
  EXPECT_EQ(Get("VOLLEVEL"), "12");  // a snapshot, not a live value
  app->RunMenuCommand(MenuItem::RestoreVolume);
  EXPECT_EQ(Get("VOLLEVEL"), "07");
  EXPECT_EQ(Get("VOLMUTE"), "OFF");
  EXPECT_EQ(menu().Caption(MenuItem::RestoreVolume), "現在のﾎﾞﾘｭｰﾑを次回起動時にも有効(07)");

  // Switching back only turns VOLSTART off. The remembered level stays in the caption, ready to be
  // compared with the current one.
  app->RunMenuCommand(MenuItem::KeepSystemVolume);
  EXPECT_EQ(Get("VOLSTART"), "OFF");
  EXPECT_TRUE(menu().Checked(MenuItem::KeepSystemVolume));
  EXPECT_FALSE(menu().Checked(MenuItem::RestoreVolume));
  EXPECT_EQ(menu().Caption(MenuItem::RestoreVolume), "現在のﾎﾞﾘｭｰﾑを次回起動時にも有効(07)");
}

// Unlike the restore item, the knob size and the two toggles live only in the menu's marks while
// the application runs; the exit is what turns the marks into stored keys.
TEST_F(WidgetAppTest, KnobSizeAndTogglesChangeOnlyMarksUntilTheExit) {
  ASSERT_TRUE(Launch());
  app->RunMenuCommand(MenuItem::SmallKnob);
  EXPECT_TRUE(menu().Checked(MenuItem::SmallKnob));
  EXPECT_EQ(app->display().knobImage, KnobSize::Large);  // until the next poll
  app->PollTick();
  EXPECT_EQ(app->display().knobImage, KnobSize::Small);
  app->RunMenuCommand(MenuItem::LargeKnob);
  app->PollTick();
  EXPECT_EQ(app->display().knobImage, KnobSize::Large);
  EXPECT_EQ(app->display().knobLeft, 2);

  // Picked twice, so it ends up off again; the hover option is picked once and stays on.
  app->RunMenuCommand(MenuItem::MuteOnExit);
  app->RunMenuCommand(MenuItem::MuteOnExit);
  app->RunMenuCommand(MenuItem::HoverFocus);
  EXPECT_TRUE(store.writes.empty());
  app->DoubleClick();
  EXPECT_EQ(Get("VOLMUTE_E"), "OFF");
  EXPECT_EQ(Get("ACTIVE_W"), "ON");
  EXPECT_EQ(Get("BARSIZE"), "Large");
}

TEST_F(WidgetAppTest, MuteOnExitMutesAfterAWheelStepAndKeepsTheVolume) {
  ASSERT_TRUE(Launch());
  app->RunMenuCommand(MenuItem::MuteOnExit);
  app->Wheel(WheelStep::Up);
  // Read after the notch, so the check below shows that the exit sets the mute control and leaves
  // the volume alone.
  const std::int32_t volume = script.volume;
  app->DoubleClick();
  EXPECT_EQ(script.mute, 1);
  EXPECT_EQ(script.volume, volume);
  EXPECT_EQ(Get("VOLMUTE"), "ON");
  EXPECT_EQ(Get("VOLMUTE_E"), "ON");
  EXPECT_TRUE(fatal.messages.empty());
}

// A double click, the menu and a closed window must lead into one exit sequence. The complete list
// of writes is compared, so a key written twice or in another order fails as well as a wrong
// value.
TEST_F(WidgetAppTest, ExitRunsOnceWritingEachKeyOnceInTheSameOrderWhicheverWayItStarts) {
  enum class Way { DoubleClick, Menu, WindowClosed };
  std::vector<std::vector<std::pair<std::string, std::string>>> writesByWay;
  for (Way way : {Way::DoubleClick, Way::Menu, Way::WindowClosed}) {
    SCOPED_TRACE(static_cast<int>(way));
    script = {};
    store.values.clear();
    store.writes.clear();
    // The desktop lives on through the three launches, so its events and its count of ends have to
    // be cleared for the counts below to hold for one exit.
    desktop.events.clear();
    desktop.ends = 0;
    ASSERT_TRUE(Launch());
    app->RunMenuCommand(MenuItem::MuteOnExit);
    // At 15 twips a pixel this is saved as 45 and 60.
    desktop.position = {3, 4};
    switch (way) {
      case Way::DoubleClick:
        app->DoubleClick();
        break;
      case Way::Menu:
        desktop.nextPick = MenuItem::Exit;
        app->BackgroundPress(MouseButton::Right);
        break;
      case Way::WindowClosed:
        app->Exit();
        break;
    }
    // Closes that come while, or after, the exit runs start nothing again.
    app->Exit();
    app->DoubleClick();
    EXPECT_EQ(desktop.ends, 1);
    EXPECT_EQ(std::count(desktop.events.begin(), desktop.events.end(), "close-about"), 1);
    EXPECT_TRUE(fatal.messages.empty());
    EXPECT_EQ(Get("X"), "45");
    EXPECT_EQ(Get("Y"), "60");
    writesByWay.push_back(store.writes);
  }
  // VOLMUTE comes first and is present because mute on exit was switched on before each exit.
  const std::vector<std::pair<std::string, std::string>> expected{
      {"VOLMUTE", "ON"},    {"VOLMUTE_E", "ON"}, {"ACTIVE_W", "OFF"},
      {"BARSIZE", "Large"}, {"X", "45"},         {"Y", "60"}};
  for (const auto& writes : writesByWay) EXPECT_EQ(writes, expected);
}

// The file itself, through the system's own store, after each way out.
TEST_F(WidgetAppTest, EitherExitLeavesTheSameSettingsFile) {
  std::vector<std::string> files;
  for (bool byMenu : {false, true}) {
    ::sorami::testing::TempDir dir;
    // Each pass has its own directory, so the second start finds no settings left by the first and
    // is a first start too.
    const std::string path = dir.File("sorami.ini");
    const std::unique_ptr<ProfileStore> real = MakePlatformProfileStore(path);
    SettingsFile file(*real);
    script = {};
    auto owned = std::make_unique<FakeMixerDriver>(script);
    MasterMixer master(std::move(owned));
    const std::optional<VolumeRange> volume = StartMixer(master, fatal);
    ASSERT_TRUE(volume);
    WidgetApp widget(master, *volume, file, desktop, timer, fatal);
    ASSERT_TRUE(widget.Load());
    widget.RunMenuCommand(MenuItem::SmallKnob);
    if (byMenu) {
      widget.RunMenuCommand(MenuItem::Exit);
    } else {
      widget.DoubleClick();
    }
    // Read while dir is still in scope, since dir belongs to this pass of the loop.
    files.push_back(::sorami::testing::ReadBytes(path).value_or("<no file>"));
  }
  EXPECT_EQ(files[0], files[1]);
  // Each key once, in the exit's order.
  std::vector<std::string> keys;
  std::istringstream lines(files[0]);
  for (std::string line; std::getline(lines, line);) {
    // Lines without an equals sign, such as a section heading, hold no key and are skipped.
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos) keys.push_back(line.substr(0, equals));
  }
  // VOLMUTE is absent because mute on exit was never switched on here.
  EXPECT_EQ(keys, (std::vector<std::string>{"VOLMUTE_E", "ACTIVE_W", "BARSIZE", "X", "Y"}));
  EXPECT_NE(files[0].find("BARSIZE=Small"), std::string::npos) << files[0];
}

// The left button moves the window from the background or the level number, and the right button
// opens the menu from the background, the level number or the knob.
TEST_F(WidgetAppTest, PressesRouteToMoveMenuAndForeground) {
  ASSERT_TRUE(Launch());
  desktop.events.clear();
  // Starts as true so that a drag that never calls back fails the check below.
  bool timerDuringDrag = true;
  desktop.onDrag = [&] { timerDuringDrag = timer.running; };
  app->BackgroundPress(MouseButton::Left);
  EXPECT_FALSE(timerDuringDrag);  // no poll during a background move
  EXPECT_TRUE(timer.running);

  timerDuringDrag = true;
  app->GlyphPress(MouseButton::Left);
  EXPECT_FALSE(timerDuringDrag);  // nor during a move by the level number
  EXPECT_TRUE(timer.running);

  app->KnobPress(MouseButton::Right, 1);
  app->GlyphPress(MouseButton::Right);
  // With the hover option off, moving over the background adds no event; once the option is picked
  // below, the same move brings the window to the foreground.
  app->BackgroundMove();
  EXPECT_EQ(desktop.events, (std::vector<std::string>{"drag", "drag", "popup", "popup"}));
  desktop.nextPick = MenuItem::HoverFocus;
  app->BackgroundPress(MouseButton::Right);
  app->BackgroundMove();
  EXPECT_EQ(desktop.events.back(), "foreground");

  desktop.nextPick = MenuItem::About;
  app->BackgroundPress(MouseButton::Right);
  EXPECT_EQ(desktop.events.back(), "about");
}

// A missing mute control passes StartMixer and is met only when Load reads the mixer, whereas a
// missing device already stops StartMixer. The two paths report different messages, and in the
// first one the window is never placed or shown.
TEST_F(WidgetAppTest, FatalPathsOfTheStart) {
  script.hasMute = false;  // passes the start, ends at the load's first poll
  EXPECT_FALSE(Launch());
  ASSERT_EQ(fatal.messages.size(), 1u);
  EXPECT_EQ(fatal.messages[0], kMasterControlFailedMessage);
  EXPECT_TRUE(desktop.events.empty());
  EXPECT_FALSE(timer.running);

  script = {};
  script.hasDevice = false;
  fatal.messages.clear();
  EXPECT_FALSE(Launch());
  EXPECT_EQ(fatal.messages, std::vector<std::string>{std::string(kMixerOpenFailedMessage)});
}

// The load's fatal box runs a message loop: a close let in by it (another
// program's, the session's end, a signal) must not save defaults over the file.
TEST_F(WidgetAppTest, AnExitWhileTheLoadsFatalBoxIsOpenLeavesTheSettingsAsTheyWere) {
  struct Case {
    const char* what;
    bool hasMute;
    bool volumeGoesOnceRead;  // after the first read, before the stored level is written
  };
  // The first case fails at the load's first read. In the second the read succeeds, and the volume
  // control vanishes when the window is placed, so the restore is what fails.
  for (const Case& c : {Case{"no mute control at the first read", false, false},
                        Case{"the volume gone before the restore", true, true}}) {
    SCOPED_TRACE(c.what);
    script = {};
    script.hasMute = c.hasMute;
    store.values.clear();
    store.writes.clear();
    // Also drops the onPlace handler of an earlier pass.
    desktop = {};
    fatal.messages.clear();
    Set("X", "4500");
    Set("Y", "3000");
    Set("BARSIZE", "Small");
    Set("VOLSTART", "ON");
    Set("VOLMUTE_E", "ON");
    Set("ACTIVE_W", "ON");
    const auto stored = store.values;
    if (c.volumeGoesOnceRead) desktop.onPlace = [&] { script.hasVolume = false; };
    // The callback runs inside Load. Launch has assigned app by then, so the exit reaches the
    // application that is still loading.
    fatal.whileShown = [&] { app->Exit(); };
    EXPECT_FALSE(Launch());
    EXPECT_EQ(fatal.messages.size(), 1u);
    EXPECT_TRUE(store.writes.empty());
    // Comparing the values as well as the writes shows that the user's 4500, 3000 and Small
    // survive. The exit still closes the driver and ends the application once.
    EXPECT_EQ(store.values, stored);
    EXPECT_EQ(script.mute, 0);  // the mute on exit, read from the file, is not applied either
    EXPECT_FALSE(driver->open());
    EXPECT_EQ(desktop.ends, 1);
  }
}

// The mute cannot reach a lost device, but that must not stop the exit: the keys are written and
// no fatal message appears.
TEST_F(WidgetAppTest, ExitWithMuteOnExitSavesEverythingWhenTheSoundServerIsGone) {
  Set("X", "1500");
  Set("VOLMUTE_E", "ON");
  ASSERT_TRUE(Launch());
  script.deviceLost = true;
  app->DoubleClick();
  EXPECT_TRUE(fatal.messages.empty());
  EXPECT_EQ(Get("VOLMUTE"), "ON");
  EXPECT_EQ(Get("VOLMUTE_E"), "ON");
  // BARSIZE was not stored. Once a position is stored, a missing size reads as small, not as the
  // large knob of a first start.
  EXPECT_EQ(Get("BARSIZE"), "Small");
  EXPECT_EQ(desktop.ends, 1);
}

// The mark is read from the system each time the menu opens, so changes made elsewhere show up,
// and a pick asks for the opposite of the current state.
TEST_F(WidgetAppTest, StartAtLoginShowsTheSystemsStateAndTurnsItOnAndOff) {
  ASSERT_TRUE(Launch());
  FakeLoginStart login;
  app->UseLoginStart(login);
  std::vector<bool> shown;  // the check mark as each menu popped up
  desktop.onPopup = [&](const OptionMenu& menu) {
    shown.push_back(menu.Checked(MenuItem::StartAtLogin));
  };

  // A pick is used up by one popup. The next press sets none, so it only records the mark and
  // changes nothing.
  desktop.nextPick = MenuItem::StartAtLogin;
  app->BackgroundPress(MouseButton::Right);
  EXPECT_EQ(login.changes, std::vector<bool>{true});
  EXPECT_TRUE(login.enabled);
  login.enabled = false;  // the entry deleted by hand
  app->BackgroundPress(MouseButton::Right);
  login.enabled = true;  // set elsewhere
  desktop.nextPick = MenuItem::StartAtLogin;
  app->BackgroundPress(MouseButton::Right);
  EXPECT_EQ(login.changes, (std::vector<bool>{true, false}));
  EXPECT_FALSE(login.enabled);

  // A list that cannot be written stays as it was, and so does the mark.
  login.refuse = true;
  desktop.nextPick = MenuItem::StartAtLogin;
  app->BackgroundPress(MouseButton::Right);
  app->BackgroundPress(MouseButton::Right);
  // In order: off before the first pick, off after the entry was deleted, on after it was set
  // elsewhere, off after the pick that removed it, and still off after the refused change.
  EXPECT_EQ(shown, (std::vector<bool>{false, false, true, false, false}));
  EXPECT_FALSE(login.enabled);
  EXPECT_TRUE(store.writes.empty()) << "the settings file holds nothing of it";
}

TEST_F(WidgetAppTest, TheKeyboardMenuOpensAtTheWidgetOnceLoaded) {
  // Repeats the steps of Launch up to the load, because the test needs the application in the
  // state before Load.
  auto owned = std::make_unique<FakeMixerDriver>(script);
  mixer = std::make_unique<MasterMixer>(std::move(owned));
  const std::optional<VolumeRange> volume = StartMixer(*mixer, fatal);
  ASSERT_TRUE(volume);
  app = std::make_unique<WidgetApp>(*mixer, *volume, settings, desktop, timer, fatal);
  app->KeyboardMenu();
  EXPECT_TRUE(desktop.events.empty()) << "no menu before the load is done";
  ASSERT_TRUE(app->Load());
  desktop.events.clear();
  desktop.nextPick = MenuItem::About;
  app->KeyboardMenu();
  EXPECT_EQ(desktop.events, (std::vector<std::string>{"popup-at-widget", "about"}));
}

// The percentage comes from the raw volume, not from the level: 30801 is level 9, which alone
// would be 45 %, but the text says 47 %. Level 10 writes 32760, which rounds to 50 %.
TEST_F(WidgetAppTest, TheHoverTextFollowsTheMixerAndTheWidgetsOwnWrites) {
  script.volume = 30801;  // 47 % of 0..65535
  script.outputName = "スピーカー";
  ASSERT_TRUE(Launch());
  EXPECT_EQ(app->HoverText(), "スピーカー — 47 %");
  app->Wheel(WheelStep::Up);  // level 9 up to 10: what it wrote, before any poll
  EXPECT_EQ(app->HoverText(), "スピーカー — 50 %");
  app->MuteBoxClick(0);
  EXPECT_EQ(app->HoverText(), "スピーカー — 50 % (ミュート中)");
  script.failWrites = true;  // a refused write: the text keeps what the mixer holds
  app->Wheel(WheelStep::Up);
  EXPECT_EQ(app->HoverText(), "スピーカー — 50 % (ミュート中)");
}

// The centring has to use the window's real size: with 64 pixels it gives (992, 706), while a
// fixed 32 would give (1008, 722).
TEST_F(WidgetAppTest, FirstStartCentresTheWindowAtTheSizeItIsDrawn) {
  desktop.screenWidth = 2048;
  desktop.workAreaHeight = 1476;
  desktop.windowSize = 64;  // the face drawn at twice its size
  desktop.twipsPerPixel = 7.5;
  ASSERT_TRUE(Launch());
  EXPECT_EQ(desktop.position, (PixelPoint{(2048 - 64) / 2, (1476 - 64) / 2}));
}

// The output's widget opens and closes the microphone's; the mark says whether one runs.
TEST_F(WidgetAppTest, ShowMicrophoneOpensBesideAndClosesTheMicrophonesWidget) {
  testing::FakeMicrophoneWidget microphone;
  ASSERT_TRUE(Launch());
  app->UseMicrophoneWidget(microphone);
  desktop.position = {100, 200};
  std::vector<bool> marks;
  desktop.onPopup = [&marks](const OptionMenu& shown) {
    marks.push_back(shown.Checked(MenuItem::ShowMicrophone));
  };
  // Opens the menu with a right click and picks the item once. The popup handler notes the mark
  // before the pick takes effect.
  auto pick = [this] {
    desktop.nextPick = MenuCommand(MenuItem::ShowMicrophone);
    app->BackgroundPress(MouseButton::Right);
  };

  pick();
  // The microphone's widget is handed the output widget's own position, so that it can stand
  // beside it.
  EXPECT_EQ(microphone.opens, (std::vector<PixelPoint>{{100, 200}}));
  // Started by this item or elsewhere: the mark reads what runs, and a pick closes it.
  pick();
  EXPECT_EQ(microphone.closes, 1);
  EXPECT_EQ(microphone.opens.size(), 1u);
  // It could not start: the mark stays off, and the next pick tries again.
  microphone.refuse = true;
  pick();
  pick();
  EXPECT_EQ(marks, (std::vector<bool>{false, true, false, false}));
  // The two refused attempts count as opens, which makes three with the first.
  EXPECT_EQ(microphone.opens.size(), 3u);
  EXPECT_EQ(microphone.closes, 1);
  // Its own settings are its own: the output's file is not written for it.
  EXPECT_TRUE(store.writes.empty());
}

// The new window goes 32 pixels to the right of the other, or to its left when it would pass the
// screen's edge: from 992 it would reach 1056 on a screen of 1024, so it goes to 960. A negative
// position is kept, as -500 gives -468.
TEST_F(WidgetAppTest, AFirstStartBesideAnotherWidgetStandsNextToIt) {
  desktop.screenWidth = 1024;
  struct Case {
    PixelPoint other;
    PixelPoint placed;
  };
  for (const Case& c : {Case{{100, 50}, {132, 50}}, Case{{1000, 50}, {968, 50}},
                        Case{{992, 7}, {960, 7}}, Case{{-500, 40}, {-468, 40}}}) {
    // The loop needs no clearing, because a launch without an exit writes nothing to the store.
    ASSERT_TRUE(Launch(DeviceKind::Input, c.other));  // nothing stored: a first start
    EXPECT_EQ(desktop.position, c.placed);
  }
  // A place of its own wins.
  Set("X", "150");
  Set("Y", "300");
  ASSERT_TRUE(Launch(DeviceKind::Input, PixelPoint{500, 500}));
  EXPECT_EQ(desktop.position, (PixelPoint{10, 20}));
}

// The microphone's face follows who records, and its tip names them.
TEST_F(WidgetAppTest, TheMicrophonesFaceGoesOnAirWhileAProgramRecords) {
  script.knowsRecordings = true;
  script.outputName = "USB Mic";
  ASSERT_TRUE(Launch(DeviceKind::Input));
  EXPECT_TRUE(app->display().microphone);
  EXPECT_FALSE(app->display().onAir);

  script.recordingPrograms = {"会議"};
  // Taken before the announcement, to show that going on air raises the revision along with the
  // changed display.
  const std::uint64_t before = app->displayRevision();
  app->MixerAnnounced();
  EXPECT_TRUE(app->display().onAir);
  EXPECT_GT(app->displayRevision(), before);
  EXPECT_EQ(app->HoverText(), "USB Mic — 0 % — 録音中: 会議");

  script.recordingPrograms.clear();
  // A plain poll ends the on-air state too, so it does not depend on an announcement.
  app->PollTick();
  EXPECT_FALSE(app->display().onAir);
  EXPECT_EQ(menu().Caption(MenuItem::OutputMenu), "入力元");
}

// The same recording program is set, but the kind is output: neither the face nor the hover text
// may mention it.
TEST_F(WidgetAppTest, TheOutputsFaceIgnoresRecordings) {
  script.recordingPrograms = {"会議"};
  ASSERT_TRUE(Launch());
  EXPECT_FALSE(app->display().microphone);
  EXPECT_FALSE(app->display().onAir);
  EXPECT_EQ(app->HoverText(), "音量 — 0 %");
}

}  // namespace
}  // namespace sorami
