// A tip window for the shell's tests: it records what it is asked to do.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/hover_tip.h"

namespace sorami {

class RecordingTipWindow final : public TipWindow {
 public:
  void StartHoverDelay() override { calls.push_back("delay"); }
  void StopHoverDelay() override { calls.push_back("stop-delay"); }
  void ShowTip(std::string_view text) override { calls.push_back("show " + std::string(text)); }
  void HideTip() override { calls.push_back("hide"); }
  std::vector<std::string> calls;
};

}  // namespace sorami
