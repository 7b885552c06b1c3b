/*
 * Collects the reasons in order and joins those that have text.
 */
#include "shell/linux/start_failure.h"

namespace sorami {

std::string StartFailureLine(const std::vector<PassedOver>& passedOver, const MixerDriver& chosen) {
  std::vector<std::string> reasons;
  for (const PassedOver& candidate : passedOver) reasons.push_back(candidate.why);
  reasons.push_back(chosen.DescribeFailure());
  std::string line = "sorami:";
  const char* separator = " ";
  for (const std::string& why : reasons) {
    // An empty reason leaves the separator as it was: "", "a", "b" give "sorami: a, and b".
    if (why.empty()) continue;
    line += separator + why;
    separator = ", and ";
  }
  return line;
}

}  // namespace sorami
