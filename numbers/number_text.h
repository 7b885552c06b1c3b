// The decimal forms of numbers that the settings file keeps and the face
// shows: how a number is written and how the leading number of a value is read.
#pragma once

#include <string>
#include <string_view>

namespace sorami {

// Leading-number parse: leading blanks skipped, the longest leading decimal
// number taken; text without one gives 0.
double LeadingNumber(std::string_view text);

// The shortest decimal text of a single-precision value, no leading blank; a
// whole number has no decimal point (150, not 150.0). Fixed or exponent form,
// whichever is shorter (fixed on a tie), as std::to_chars writes it.
std::string NumberText(float value);

}  // namespace sorami
