// The hover tip's comings and goings, and the keys the widget answers.
#include "shell/hover_tip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/key_commands.h"
#include "tests/shell/recording_tip_window.h"

namespace sorami {
namespace {

// Members are built in the order they are declared, so window and text exist before tip, which is
// handed window and a pointer to this fixture.
struct HoverTipTest : ::testing::Test {
  RecordingTipWindow window;
  std::string text = "スピーカー — 50 %";
  // The tip gets its text through a plain function and an untyped pointer. It reads the text
  // member at the time of the call, so a test can change text and then call Refresh.
  static std::string Text(const void* self) { return static_cast<const HoverTipTest*>(self)->text; }
  HoverTip tip{window, Text, this};
};

TEST_F(HoverTipTest, ShowsAfterTheDelayFollowsTheTextAndGoesWhenThePointerLeaves) {
  tip.Refresh();
  EXPECT_TRUE(window.calls.empty()) << "nothing while the pointer is away";
  tip.PointerMoved();
  tip.PointerMoved();  // a move starts the delay again: the pointer must rest
  tip.DelayElapsed();
  tip.PointerMoved();  // a tip that shows stays where it is
  tip.Refresh();       // the same text: nothing to do
  text = "スピーカー — 55 %";
  tip.Refresh();
  tip.PointerLeft();
  tip.Refresh();
  tip.DelayElapsed();  // a late timer after the pointer has gone
  // The two first moves give the two delays, the timer shows the tip and the changed text shows it
  // anew. The move over the shown tip, the refresh with equal text and both calls after the
  // pointer left add nothing.
  EXPECT_EQ(window.calls, (std::vector<std::string>{"delay", "delay", "show スピーカー — 50 %",
                                                    "show スピーカー — 55 %", "hide"}));
}

TEST_F(HoverTipTest, APressTheMenuOrADragSilenceItUntilThePointerComesBack) {
  struct Case {
    const char* name;
    bool shownFirst;
    std::vector<std::string> calls;
  };
  for (const Case& c : {Case{"while it shows", true, {"delay", "show スピーカー — 50 %", "hide"}},
                        Case{"while the delay runs", false, {"delay", "stop-delay"}}}) {
    RecordingTipWindow w;
    // Each case has its own window and tip, so its list of calls starts empty and no silence
    // carries over. Only the text comes from the fixture.
    HoverTip t(w, Text, this);
    t.PointerMoved();
    if (c.shownFirst) t.DelayElapsed();
    t.Interrupt();
    // This move and the timer after it must leave no trace: the pointer has not left since the
    // interruption, so the tip stays silent.
    t.PointerMoved();
    t.DelayElapsed();
    EXPECT_EQ(w.calls, c.calls) << c.name;
    EXPECT_FALSE(t.shown()) << c.name;
    t.PointerLeft();
    t.PointerMoved();
    EXPECT_TRUE(t.waiting()) << c.name << ": back once the pointer left and came again";
  }
}

TEST(KeyCommandsTest, TheWidgetsKeysAndNothingElse) {
  struct Case {
    // The braces in the table fill key, shift, control and alt in that order, and those left out
    // are false. {Key::M, false, true} is therefore Control with M.
    KeyInput press;
    std::optional<KeyCommand> command;
  };
  const Case cases[] = {
      {{Key::Up}, KeyCommand::LevelUp},
      {{Key::Right}, KeyCommand::LevelUp},
      {{Key::Down}, KeyCommand::LevelDown},
      {{Key::Left}, KeyCommand::LevelDown},
      {{Key::M}, KeyCommand::ToggleMute},
      {{Key::Menu}, KeyCommand::OpenMenu},
      {{Key::Menu, true}, KeyCommand::OpenMenu},
      {{Key::F10, true}, KeyCommand::OpenMenu},
      {{Key::F10}, std::nullopt},
      {{Key::F10, true, true}, std::nullopt},
      {{Key::M, true}, std::nullopt},
      {{Key::M, false, true}, std::nullopt},
      {{Key::Up, false, false, true}, std::nullopt},
      {{Key::Left, true}, std::nullopt},
      {{Key::Other}, std::nullopt},  // Escape, F4 with Alt, letters
  };
  for (const Case& c : cases) {
    // Modifiers must match exactly: F10 opens the menu with Shift alone, while Shift and Control
    // together give no command.
    EXPECT_EQ(CommandForKey(c.press), c.command)
        << static_cast<int>(c.press.key) << " shift " << c.press.shift << " control "
        << c.press.control << " alt " << c.press.alt;
  }
}

}  // namespace
}  // namespace sorami
