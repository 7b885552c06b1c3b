/*
 * Tests the widget by itself, without settings, a desktop or an application around it. A poll tick
 * carries the raw volume and mute from the script through driver and mixer into the display model;
 * a wheel notch, drag or mute click changes the display, writes to the mixer and restarts the poll
 * timer. Start, or the same steps by hand, has to come before any widget call. Tests then change
 * the script to play another program or a failing device. The knob's top is 24 minus the level, so
 * level 20 stands at 4 and level 0 at 24.
 */
#include "core/widget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/mixer_start.h"
#include "tests/support/core_fakes.h"
#include "tests/support/fake_driver.h"

namespace sorami {
namespace {

using testing::FakeTimer;
using testing::RecordingFatal;

// The widget is declared last and so destroyed first, before the mixer, menu, timer and fatal
// reporter it was given.
class WidgetTest : public ::testing::Test {
 protected:
  // The range goes into the script before StartMixer, which returns the range the widget is built
  // with. A level is a twentieth of it, cut to a whole number: 3276 for 65535, 5 for 100 and 12
  // for 255.
  void Start(std::int32_t min = 0, std::int32_t max = 65535) {
    script.volumeMin = min;
    script.volumeMax = max;
    auto owned = std::make_unique<FakeMixerDriver>(script);
    driver = owned.get();
    mixer = std::make_unique<MasterMixer>(std::move(owned));
    const std::optional<VolumeRange> volume = StartMixer(*mixer, fatal);
    ASSERT_TRUE(volume);
    widget = std::make_unique<Widget>(*mixer, *volume, menu, timer, fatal);
  }

  // There is one glyph for each level from 0 to 20. The count is 1 for such a level and 0 for a
  // level beyond them.
  int VisibleGlyphs() const {
    int n = 0;
    for (bool visible : widget->display().glyphVisible) n += visible;
    return n;
  }

  FakeMixerScript script;
  FakeMixerDriver* driver = nullptr;
  std::unique_ptr<MasterMixer> mixer;
  OptionMenu menu{"起動時のシステムの設定を有効"};
  FakeTimer timer;
  RecordingFatal fatal;
  std::unique_ptr<Widget> widget;
};

TEST_F(WidgetTest, PollShowsLevelKnobAndMute) {
  Start(0, 100);
  // With 5 units a level, 37 is 7.4 levels and shows as 7.
  script.volume = 37;
  // Any value but zero has to count as muted, not just 1.
  script.mute = 5;
  timer.Start();
  ASSERT_TRUE(widget->PollTick());
  EXPECT_EQ(widget->level(), 7);
  EXPECT_EQ(widget->display().levelText, "07");
  EXPECT_TRUE(widget->display().glyphVisible[7]);
  EXPECT_EQ(VisibleGlyphs(), 1);
  EXPECT_EQ(widget->display().knobTop, 17);
  EXPECT_EQ(widget->display().knobImage, KnobSize::Large);  // no size checked
  EXPECT_EQ(widget->display().knobLeft, 2);
  EXPECT_EQ(widget->display().muteBoxVisible, (std::array<bool, 2>{false, true}));
  EXPECT_TRUE(timer.running);

  menu.SetChecked(MenuItem::SmallKnob, true);
  script.mute = 0;
  widget->PollTick();
  EXPECT_EQ(widget->display().knobImage, KnobSize::Small);
  EXPECT_EQ(widget->display().knobLeft, 7);
  EXPECT_EQ(widget->display().muteBoxVisible, (std::array<bool, 2>{true, false}));
}

// Two things are kept apart: the timer's own tick does not start it again, while an input does,
// and that also holds back announcements until the next tick.
TEST_F(WidgetTest, TheTicksOwnPauseLeavesTheRepeatingTimerAloneAndAnInputRestartsIt) {
  Start();
  widget->StartPolling();
  ASSERT_EQ(timer.starts, 1);
  ASSERT_TRUE(widget->PollTick());
  EXPECT_TRUE(timer.running);
  EXPECT_EQ(timer.starts, 1) << "the timer began its next period as it fired";
  widget->Wheel(WheelStep::Up);
  EXPECT_EQ(timer.starts, 2) << "a full period after the input";
  script.volume = 3276 * 3;
  widget->MixerAnnounced();  // held back by the input's period...
  EXPECT_EQ(widget->level(), 1);
  widget->PollTick();  // ...until the next tick, after which announcements pass again
  EXPECT_EQ(widget->level(), 3);
  EXPECT_TRUE(widget->schedule().TakesAnnouncementNow());
}

TEST_F(WidgetTest, ATickInsideTheFatalMessageOfATickDoesNotPoll) {
  // Stands for a message box whose message loop delivers another tick. The nested tick runs only
  // on the first message, so a widget that did poll again would give two messages rather than
  // recurse without end.
  struct NestingFatal final : FatalReporter {
    void Fatal(std::string_view message) override {
      messages.emplace_back(message);
      if (messages.size() == 1) widget->PollTick();  // the message box's loop ticks
    }
    Widget* widget = nullptr;
    std::vector<std::string> messages;
  } nesting;
  script.hasMute = false;
  auto owned = std::make_unique<FakeMixerDriver>(script);
  MasterMixer master(std::move(owned));
  // The start reports to the fixture's own reporter, so the nested one counts only messages from
  // the widget.
  const std::optional<VolumeRange> volume = StartMixer(master, fatal);
  ASSERT_TRUE(volume);
  Widget w(master, *volume, menu, timer, nesting);
  // Set only now, because the widget needs the reporter for its construction and the reporter
  // needs the widget.
  nesting.widget = &w;
  w.StartPolling();
  EXPECT_FALSE(w.PollTick());
  EXPECT_EQ(nesting.messages.size(), 1u);
  EXPECT_FALSE(timer.running) << "a tick that ended in the fatal message leaves the timer stopped";
}

// A read that fails differs from a control that is missing: it keeps the shown values and gives no
// fatal message.
TEST_F(WidgetTest, FailedReadsKeepTheLastValues) {
  Start();
  script.volume = 3276 * 12;
  widget->PollTick();
  script.volume = 0;
  script.failReads = true;
  widget->PollTick();
  EXPECT_EQ(widget->volume(), 3276 * 12);
  EXPECT_EQ(widget->level(), 12);
  EXPECT_TRUE(fatal.messages.empty());
}

// 255 divided by 12 is 21, one level above the track, so no glyph fits and the knob stands at 3.
// The first notch brings the level back to 20 and writes 20 times 12.
TEST_F(WidgetTest, TopOfAnUnevenRangeShowsNoGlyphUntilTheFirstStep) {
  Start(0, 255);
  script.volume = 255;
  widget->PollTick();
  EXPECT_EQ(widget->level(), 21);
  EXPECT_EQ(VisibleGlyphs(), 0);
  EXPECT_EQ(widget->display().knobTop, 3);
  widget->Wheel(WheelStep::Up);
  EXPECT_EQ(widget->level(), 20);
  EXPECT_EQ(script.volume, 240);
}

TEST_F(WidgetTest, DragKeepsGrabOffsetStopsAtTheEndsAndWritesEachStep) {
  Start();
  script.volume = 3276 * 10;
  widget->PollTick();
  ASSERT_EQ(widget->display().knobTop, 14);

  // Grabbed 2 pixels below the knob's top. The pointer's position is relative to the knob, so a
  // move to 5 shifts the top by 3, from 14 to 17, which is level 7.
  widget->KnobPress(MouseButton::Left, 2);
  ASSERT_TRUE(widget->KnobMove(5));  // three pixels down
  EXPECT_EQ(widget->display().knobTop, 17);
  EXPECT_EQ(widget->level(), 7);
  EXPECT_EQ(widget->display().levelText, "07");
  EXPECT_EQ(script.volume, 7 * 3276);
  EXPECT_EQ(driver->writes().back().controlId, FakeMixerDriver::kVolumeId);

  widget->KnobMove(-400);  // far above the track, under pointer capture
  EXPECT_EQ(widget->display().knobTop, 4);
  EXPECT_EQ(script.volume, 20 * 3276);
  widget->KnobMove(900);
  EXPECT_EQ(widget->display().knobTop, 24);
  EXPECT_EQ(script.volume, 0);

  widget->KnobRelease();
  const auto writes = driver->writes().size();
  // After the release a move is only hovering and must not write.
  widget->KnobMove(3);
  EXPECT_EQ(driver->writes().size(), writes);
}

TEST_F(WidgetTest, HoverWithoutButtonOnlyPostponesThePoll) {
  Start();
  script.volume = 3276 * 5;
  widget->PollTick();
  const DisplayModel before = widget->display();
  const int starts = timer.starts;
  widget->KnobPress(MouseButton::Right, 1);
  EXPECT_FALSE(widget->dragging());
  widget->KnobMove(1);
  EXPECT_EQ(widget->display(), before);
  EXPECT_TRUE(driver->writes().empty());
  // The right press and the move together restart the timer just once.
  EXPECT_EQ(timer.starts, starts + 1);  // a new full period
  EXPECT_TRUE(timer.running);
}

TEST_F(WidgetTest, WheelAtTheEndsStillWritesAndTheMiddleButtonSnaps) {
  Start();
  // 65535 is level 20 with 15 units left over. The notch cannot raise the level, but it still
  // writes the exact 65520.
  script.volume = 65535;  // above 20 * step
  widget->PollTick();
  widget->Wheel(WheelStep::Up);
  EXPECT_EQ(widget->level(), 20);
  EXPECT_EQ(script.volume, 20 * 3276);

  script.volume = 0;
  widget->PollTick();
  widget->Wheel(WheelStep::Down);
  EXPECT_EQ(widget->level(), 0);
  EXPECT_EQ(driver->writes().back(), (FakeMixerDriver::Write{FakeMixerDriver::kVolumeId, 0}));

  // 30484 lies between levels 9 and 10. Snapping keeps level 9 and writes its exact value, 29484.
  script.volume = 3276 * 9 + 1000;  // set between two levels elsewhere
  widget->PollTick();
  widget->Wheel(WheelStep::Snap);
  EXPECT_EQ(widget->level(), 9);
  EXPECT_EQ(script.volume, 9 * 3276);
  EXPECT_EQ(driver->writes().back().controlId, FakeMixerDriver::kVolumeId);
}

// The driver's own requests to the system (a sound server's rechecks of its
// default) belong to the poll timer's ticks: a wheel notch, a drag or an
// announcement spends none of them.
TEST_F(WidgetTest, OnlyThePollTickRefreshesTheDriver) {
  Start();
  widget->StartPolling();
  // Counted after the start, so any refreshes made while starting do not matter.
  const int atStart = driver->refreshes();
  widget->Wheel(WheelStep::Up);
  widget->Wheel(WheelStep::Down);
  widget->MixerAnnounced();
  EXPECT_EQ(driver->refreshes(), atStart);
  widget->PollTick();
  EXPECT_EQ(driver->refreshes(), atStart + 1);
}

TEST_F(WidgetTest, MuteBoxAndPollAgree) {
  Start();
  widget->PollTick();
  // Box 0 is shown while the sound is on, and a click on it mutes. Box 1 takes its place and
  // undoes it.
  ASSERT_TRUE(widget->MuteBoxClick(0));
  EXPECT_EQ(script.mute, 1);
  EXPECT_EQ(widget->display().muteBoxVisible, (std::array<bool, 2>{false, true}));
  EXPECT_EQ(driver->writes().back().controlId, FakeMixerDriver::kMuteId);
  widget->PollTick();
  EXPECT_EQ(widget->display().muteBoxVisible, (std::array<bool, 2>{false, true}));
  widget->MuteBoxClick(1);
  EXPECT_EQ(script.mute, 0);
  EXPECT_EQ(widget->display().muteBoxVisible, (std::array<bool, 2>{true, false}));
}

TEST_F(WidgetTest, FailedWritesAreIgnored) {
  Start();
  widget->PollTick();
  script.failWrites = true;
  EXPECT_TRUE(widget->Wheel(WheelStep::Up));
  EXPECT_TRUE(widget->MuteBoxClick(0));
  EXPECT_TRUE(fatal.messages.empty());
  // The timer was never started in this test, so it runs here only because the inputs restarted it
  // even though their writes failed.
  EXPECT_TRUE(timer.running);
}

// Each action reports the failure by returning false, so the caller can stop.
TEST_F(WidgetTest, AMissingControlEndsInTheFatalMessageWithThePollStopped) {
  struct Case {
    const char* name;
    bool hasMute;
    bool (*act)(Widget&);
  };
  const Case cases[] = {
      {"poll without mute", false, [](Widget& w) { return w.PollTick(); }},
      {"mute click without mute", false, [](Widget& w) { return w.MuteBoxClick(0); }},
      {"wheel without volume", true, [](Widget& w) { return w.Wheel(WheelStep::Up); }},
  };
  for (const Case& c : cases) {
    script = {};
    fatal.messages.clear();
    Start();
    script.hasMute = c.hasMute;
    // Taken away only after Start, because Start needs the volume range.
    if (c.hasMute) script.hasVolume = false;  // the volume control went away after the start
    // Started by hand, so that the last check proves the failure stopped it.
    timer.Start();
    EXPECT_FALSE(c.act(*widget)) << c.name;
    ASSERT_EQ(fatal.messages.size(), 1u) << c.name;
    EXPECT_EQ(fatal.messages[0], kMasterControlFailedMessage);
    EXPECT_FALSE(timer.running) << c.name;
  }
}

TEST_F(WidgetTest, ALostSoundServerKeepsTheDisplayDropsWritesAndIsShownOnItsReturn) {
  Start();
  script.volume = 3276 * 10;
  widget->PollTick();
  // From here on a lost device is waited out. Before this call the same loss is fatal, as the next
  // test shows.
  widget->EnterRunning();
  const DisplayModel shown = widget->display();

  script.deviceLost = true;
  EXPECT_TRUE(widget->PollTick());
  EXPECT_EQ(widget->display(), shown);
  EXPECT_TRUE(widget->Wheel(WheelStep::Up));  // the knob follows the hand...
  EXPECT_EQ(widget->level(), 11);
  EXPECT_TRUE(widget->MuteBoxClick(0));
  EXPECT_TRUE(driver->writes().empty());  // ...but nothing reaches a mixer that is not there
  EXPECT_TRUE(fatal.messages.empty());
  EXPECT_TRUE(timer.running);

  script.deviceLost = false;  // back, with what the new server has
  script.volume = 3276 * 4;
  script.mute = 0;
  // The poll replaces level 11, which existed only in the display, with the mixer's 4. The next
  // notch counts from there and writes level 5.
  widget->PollTick();
  EXPECT_EQ(widget->level(), 4);
  EXPECT_EQ(widget->display().muteBoxVisible, (std::array<bool, 2>{true, false}));
  widget->Wheel(WheelStep::Up);
  EXPECT_EQ(script.volume, 5 * 3276);
}

TEST_F(WidgetTest, ALostSoundServerDuringTheLoadIsStillFatal) {
  Start();
  script.deviceLost = true;  // not yet running: the start path keeps its message
  EXPECT_FALSE(widget->RefreshFromMixer());
  EXPECT_EQ(fatal.messages, (std::vector<std::string>{std::string(kMasterControlFailedMessage)}));
}

// The mixer still holds level 6 while the display shows 7. A poll that skipped its update because
// the raw values had not changed would leave the wrong level standing.
TEST_F(WidgetTest, APollThatReadsWhatIsShownAfterAnInputStillShowsTheMixer) {
  Start();
  script.volume = 3276 * 6;
  widget->PollTick();
  script.failWrites = true;  // the step shows but never reaches the mixer
  widget->Wheel(WheelStep::Up);
  ASSERT_EQ(widget->level(), 7);
  widget->PollTick();  // same raw values as the last poll
  EXPECT_EQ(widget->level(), 6);
  EXPECT_EQ(widget->display().levelText, "06");
  EXPECT_TRUE(widget->display().glyphVisible[6]);
  EXPECT_EQ(widget->display().knobTop, 18);
}

// An announcement is taken at once while polling runs undisturbed, waits for the next tick after
// an input, and is ignored while polling is stopped.
TEST_F(WidgetTest, AnAnnouncementPollsAtOnceUnlessTheUserJustActedOrThePollIsStopped) {
  Start();
  widget->StartPolling();
  script.volume = 3276 * 3;
  widget->MixerAnnounced();
  EXPECT_EQ(widget->level(), 3);  // taken at once

  widget->Wheel(WheelStep::Up);  // level 4 written, then changed elsewhere
  // Level 4 at the check below is the widget's own write; 9 is seen only after the tick.
  script.volume = 3276 * 9;
  widget->MixerAnnounced();
  EXPECT_EQ(widget->level(), 4);  // waits for the poll timer's next tick
  widget->PollTick();
  EXPECT_EQ(widget->level(), 9);
  script.volume = 3276 * 2;
  widget->MixerAnnounced();  // the tick's own restart is no input
  EXPECT_EQ(widget->level(), 2);

  widget->StopPolling();  // e.g. a move or the menu from the background
  script.volume = 3276 * 15;
  widget->MixerAnnounced();
  EXPECT_EQ(widget->level(), 2);
}

}  // namespace
}  // namespace sorami
