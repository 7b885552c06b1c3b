// The input router over the real widget and its fakes: which press, move,
// release and wheel step reaches which operation, in face pixels.
#include "shell/input_router.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/mixer_start.h"
#include "core/widget_app.h"
#include "tests/shell/recording_tip_window.h"
#include "tests/support/core_fakes.h"
#include "tests/support/fake_driver.h"

namespace sorami {
namespace {

using testing::FakeDesktop;
using testing::FakeTimer;
using testing::MemoryProfileStore;

// Driver volume units per widget level. The tests load 10 * 3276 = 32760 and expect level 10;
// dragging to the top level 20 must leave 65520 in the driver.
constexpr std::int32_t kStep = 3276;

// Records the message; a platform's box would run the message loop meanwhile,
// which ON_SHOW stands for.
class LoopingFatal final : public FatalReporter {
 public:
  // The message is stored before onShow runs, so a handler that re-enters the router already finds
  // it counted. It is copied into a string because a string_view need not outlive the call.
  void Fatal(std::string_view message) override {
    messages.emplace_back(message);
    if (onShow) onShow();
  }
  std::vector<std::string> messages;
  // Empty unless a test sets it, hence the check before the call: invoking an empty std::function
  // throws.
  std::function<void()> onShow;
};

// Level 10 with the large knob: the knob covers x 2..18, y 14..20; the mute
// box x 20..29, y 11..20; the glyph x 21..29, y 21..28.
struct Spot {
  int x, y;
};
constexpr Spot kKnob{5, 16};  // two pixels below the knob's top
constexpr Spot kBox{24, 15};
constexpr Spot kGlyph{25, 25};
// Stays background at whatever level the knob stands, since the large knob ends at x 18 and the
// mute box begins only at y 11.
constexpr Spot kBackground{25, 3};

// Wires a real mixer, widget app and router to fakes. Tests drive the router and read results from
// script (what the driver holds), desktop.events (what the desktop was asked to do) and level().
// Declaration order matters: members are destroyed in reverse, so the router goes before the app
// it works on, and the app before the settings, desktop, timer and mixer it was given.
class InputRouterTest : public ::testing::Test {
 protected:
  // Also called by hand from the table tests, to give a case a new mixer, app and router with no
  // button held over from the case before.
  void SetUp() override {
    script.volume = 10 * kStep;
    auto owned = std::make_unique<FakeMixerDriver>(script);
    mixer = std::make_unique<MasterMixer>(std::move(owned));
    const std::optional<VolumeRange> volume = StartMixer(*mixer, fatal);
    ASSERT_TRUE(volume);
    app = std::make_unique<WidgetApp>(*mixer, *volume, settings, desktop, timer, fatal);
    router = std::make_unique<InputRouter>(*app);
  }
  // Kept out of SetUp so that a test can act on a widget that has not loaded yet. Events recorded
  // during loading are dropped, which lets tests compare the whole event list with just what their
  // own input caused.
  void Load() {
    ASSERT_TRUE(app->Load());
    desktop.events.clear();
  }
  // The level the widget holds, not the driver's. Tests check it beside script.volume to see that
  // a step reached both.
  float level() const { return app->widget().level(); }

  FakeMixerScript script;
  std::unique_ptr<MasterMixer> mixer;
  MemoryProfileStore store;
  SettingsFile settings{store};
  FakeDesktop desktop;
  FakeTimer timer;
  LoopingFatal fatal;
  std::unique_ptr<WidgetApp> app;
  std::unique_ptr<InputRouter> router;
};

TEST_F(InputRouterTest, AKnobDragKeepsItsGrabAndTheKnobUntilTheButtonsAreUp) {
  Load();
  router->Press(MouseButton::Left, kKnob.x, kKnob.y, false);
  router->Move(kKnob.x, kKnob.y + 3);
  // The press at y 16 grabbed the knob 2 pixels below its top at 14. Moving to y 19 puts the top
  // at 17, and the level is 24 - 17 = 7.
  EXPECT_EQ(level(), 7);
  EXPECT_EQ(script.volume, 7 * kStep);
  // Far off the face the knob still has the pointer, and the hand cursor.
  router->Move(kBackground.x, -200);
  // The top would be at -202, which is level 226; the level stops at the end of the scale, 20.
  EXPECT_EQ(level(), 20);
  // The point itself lies on the background. While a button is held, the target is the element
  // that was pressed, not the one under the pointer.
  EXPECT_EQ(router->Target(kBackground.x, kBackground.y), Element::Knob);
  EXPECT_TRUE(router->HandCursorAt(kBackground.x, kBackground.y));
  EXPECT_TRUE(desktop.events.empty()) << "no hover activation while the knob is held";

  router->Release(MouseButton::Left, kBackground.x, -200);
  router->ButtonsUp();
  EXPECT_FALSE(router->holding());
  EXPECT_FALSE(router->HandCursorAt(kBackground.x, kBackground.y));
  router->Move(5, 5);  // over the knob, now at the top: hovering moves nothing
  EXPECT_EQ(level(), 20);
  EXPECT_EQ(script.volume, 20 * kStep);
}

TEST_F(InputRouterTest, CaptureTakenAwayEndsTheDrag) {
  Load();
  router->Press(MouseButton::Left, kKnob.x, kKnob.y, false);
  router->CaptureLost();
  EXPECT_FALSE(router->holding());
  // With the grab still alive, five pixels down would give level 5. Staying at 10 shows that
  // losing the capture is enough to end the drag, without a Release or ButtonsUp.
  router->Move(kKnob.x, kKnob.y + 5);
  EXPECT_EQ(level(), 10);
}

TEST_F(InputRouterTest, TheMuteBoxClicksOnALeftReleaseOnTheBox) {
  struct Case {
    const char* name;
    MouseButton button;
    bool secondClick;
    Spot release;
    bool mutes;
  };
  // The double-click row sees only the second press. Together with the first row it means that a
  // double-click on the box toggles the mute once, not twice.
  const Case cases[] = {
      {"a click", MouseButton::Left, false, kBox, true},
      {"released beside the box", MouseButton::Left, false, kBackground, false},
      {"the second press of a double-click", MouseButton::Left, true, kBox, false},
      {"the right button", MouseButton::Right, false, kBox, false},
  };
  for (const Case& c : cases) {
    // Clears the mute that an earlier case left at 1, so that the check after the press starts
    // from 0. The volume goes with it and has to be set again.
    script = {};
    script.volume = 10 * kStep;
    SetUp();
    Load();
    router->Press(c.button, kBox.x, kBox.y, c.secondClick);
    EXPECT_EQ(script.mute, 0) << c.name << ": nothing on the press";
    // Leaving the box does not cancel the click: in the first row the pointer goes out to the
    // background, comes back for the release, and the mute still happens. Only the place of the
    // release decides.
    router->Move(kBackground.x, kBackground.y);  // the box keeps the pointer
    EXPECT_TRUE(desktop.events.empty()) << c.name;
    router->Release(c.button, c.release.x, c.release.y);
    router->ButtonsUp();
    EXPECT_EQ(script.mute, c.mutes ? 1 : 0) << c.name;
    // Index 1 is the box drawn in its muted state, so the display must follow the driver's mute.
    EXPECT_EQ(app->display().muteBoxVisible[1], c.mutes) << c.name;
  }
}

TEST_F(InputRouterTest, PressesMoveOpenTheMenuOrExitByElement) {
  struct Case {
    const char* name;
    MouseButton button;
    Spot at;
    bool secondClick;
    std::vector<std::string> events;
  };
  // The glyph answers like the background in these rows. The knob differs on a double-click, which
  // must not end the program while someone is grabbing it quickly twice, but it still opens the
  // menu on a right press. A right press flagged as a second click opens the menu like a single
  // one.
  const Case cases[] = {
      {"left on the background", MouseButton::Left, kBackground, false, {"drag"}},
      {"left on the glyph", MouseButton::Left, kGlyph, false, {"drag"}},
      {"right on the background", MouseButton::Right, kBackground, false, {"popup"}},
      {"right on the glyph", MouseButton::Right, kGlyph, false, {"popup"}},
      {"right on the knob", MouseButton::Right, kKnob, false, {"popup"}},
      {"middle on the background", MouseButton::Middle, kBackground, false, {}},
      {"double-click on the background", MouseButton::Left, kBackground, true, {"end"}},
      {"double-click on the glyph", MouseButton::Left, kGlyph, true, {"end"}},
      {"double-click on the knob", MouseButton::Left, kKnob, true, {}},
      {"right pair on the background", MouseButton::Right, kBackground, true, {"popup"}},
  };
  for (const Case& c : cases) {
    script = {};
    script.volume = 10 * kStep;
    SetUp();
    Load();
    router->Press(c.button, c.at.x, c.at.y, c.secondClick);
    router->ButtonsUp();  // the move loop or the menu took the release
    // Closing the about box can be recorded along with the tested operation. Removing it leaves
    // the one event a row is about.
    std::erase(desktop.events, "close-about");
    EXPECT_EQ(desktop.events, c.events) << c.name;
  }
}

TEST_F(InputRouterTest, OnlyAPressWithNoOtherButtonHeldEndsADoubleClick) {
  Load();
  // Not released before the next press, so the left button goes down while this one is held.
  router->Press(MouseButton::Middle, kBackground.x, kBackground.y, false);
  router->Press(MouseButton::Left, kBackground.x, kBackground.y, true);
  EXPECT_EQ(desktop.ends, 0);
  // The left press is flagged as a second click, yet it acts as a plain press and starts moving
  // the window. The exact comparison also shows that the middle press recorded nothing.
  EXPECT_EQ(desktop.events, std::vector<std::string>{"drag"});
}

TEST_F(InputRouterTest, HoverActivationOnlyOverTheBackground) {
  Load();
  // Switches hover activation on. The command must record no desktop event itself, because the
  // list is expected to be empty after the three moves below.
  app->RunMenuCommand(MenuItem::HoverFocus);
  for (const Spot spot : {kKnob, kBox, kGlyph}) router->Move(spot.x, spot.y);
  EXPECT_TRUE(desktop.events.empty());
  router->Move(kBackground.x, kBackground.y);
  EXPECT_EQ(desktop.events, std::vector<std::string>{"foreground"});
}

TEST_F(InputRouterTest, TheWheelAndTheMiddleButtonStepOnlyOnceLoaded) {
  // The driver already holds level 10 here, but the widget shows 0 until Load. A step taken now
  // would start from that 0 and write a far lower volume than the user had.
  router->Wheel(WheelStep::Up);
  EXPECT_EQ(level(), 0) << "no step before the load is done";
  Load();
  router->Wheel(WheelStep::Up);
  EXPECT_EQ(level(), 11);
  EXPECT_EQ(script.volume, 11 * kStep);
  router->Wheel(WheelStep::Down);
  router->Wheel(WheelStep::Down);
  EXPECT_EQ(level(), 9);

  // The middle button, released anywhere, writes the shown level back.
  script.volume = 9 * kStep + 1000;
  // The volume was just changed behind the widget's back to 29484 + 1000 = 30484. The widget still
  // shows 9, and the click has to bring the driver back to 9 * 3276 = 29484.
  router->Press(MouseButton::Middle, kKnob.x, kKnob.y, false);
  router->Release(MouseButton::Middle, kBackground.x, -50);
  EXPECT_EQ(level(), 9);
  EXPECT_EQ(script.volume, 9 * kStep);
}

TEST_F(InputRouterTest, AWheelStepThatLetsTheLoopRunTakesNoSecondStep) {
  Load();
  // Set only after Load, which needs the volume to succeed.
  script.hasVolume = false;  // the step ends in the fatal message
  int nested = 0;
  fatal.onShow = [&] {
    ++nested;
    // Runs while the outer Wheel call is still on the stack, as a wheel message would inside a
    // message box's loop. If this step were taken, it would fail too, report again and re-enter
    // here without end.
    router->Wheel(WheelStep::Up);
  };
  router->Wheel(WheelStep::Up);
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(fatal.messages.size(), 1u);
}

TEST_F(InputRouterTest, KeysStepAsTheWheelDoesMuteAndOpenTheMenuAtTheWidget) {
  Load();
  // Key returns true when the router used the key and false when it is left to the system. Two
  // steps up from 10 give 12; the three steps down after them give 9.
  EXPECT_TRUE(router->Key({Key::Up}));
  EXPECT_TRUE(router->Key({Key::Right}));
  EXPECT_EQ(level(), 12);
  EXPECT_EQ(script.volume, 12 * kStep);
  EXPECT_TRUE(router->Key({Key::Down}));
  EXPECT_TRUE(router->Key({Key::Left}));
  EXPECT_TRUE(router->Key({Key::Left}));
  EXPECT_EQ(level(), 9);
  EXPECT_EQ(script.volume, 9 * kStep);

  EXPECT_TRUE(router->Key({Key::M}));
  EXPECT_EQ(script.mute, 1);
  EXPECT_TRUE(app->display().muteBoxVisible[1]);
  EXPECT_TRUE(router->Key({Key::M}));
  EXPECT_EQ(script.mute, 0);

  EXPECT_TRUE(router->Key({Key::F10, /*shift=*/true}));
  EXPECT_TRUE(router->Key({Key::Menu}));
  // A menu opened by key is a different desktop call from the pointer's "popup". The list covers
  // everything since Load, so the arrow keys and M must have added no event.
  EXPECT_EQ(desktop.events, (std::vector<std::string>{"popup-at-widget", "popup-at-widget"}));

  // The system's keys stay the system's, and a held knob keeps the level.
  EXPECT_FALSE(router->Key({Key::Other, false, false, /*alt=*/true}));
  EXPECT_FALSE(router->Key({Key::M, false, /*control=*/true}));
  // At level 9 the knob's top is at 24 - 9 = 15, one pixel lower than at level 10, so the spot
  // moves down by one to stay on the same part of the knob.
  router->Press(MouseButton::Left, kKnob.x, kKnob.y + 1, false);
  EXPECT_FALSE(router->Key({Key::Up}));
  EXPECT_EQ(level(), 9);
}

TEST_F(InputRouterTest, TheTipFollowsAWheelNotchAndGoesAtAPressOrTheKeyboardMenu) {
  script.outputName = "Speakers";
  Load();
  RecordingTipWindow tipWindow;
  router->ShowHoverTipIn(tipWindow);
  router->Move(kBackground.x, kBackground.y);
  // The first move over the face only asks for the delay; the tip is shown when the delay has
  // elapsed. Level 10 of 20 reads as 50 %, and the wheel step to 11 as 55 %.
  router->HoverDelayElapsed();
  router->Wheel(WheelStep::Up);
  router->Key({Key::M});
  router->Press(MouseButton::Right, kBackground.x, kBackground.y, false);
  router->ButtonsUp();
  router->Move(kBackground.x, kBackground.y);  // still over it after the menu: stays away
  // Hides nothing, since the press already did, but it lets the tip come back: the next move asks
  // for a new delay, which the move straight after the menu did not.
  router->PointerLeft();
  router->Move(kBackground.x, kBackground.y);
  router->HoverDelayElapsed();
  router->Key({Key::Menu});
  EXPECT_EQ(tipWindow.calls,
            (std::vector<std::string>{"delay", "show Speakers — 50 %", "show Speakers — 55 %",
                                      "show Speakers — 55 % (ミュート中)", "hide", "delay",
                                      "show Speakers — 55 % (ミュート中)", "hide"}));
}

}  // namespace
}  // namespace sorami
