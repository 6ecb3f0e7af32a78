#pragma once
// Reading decimal numbers out of text (atlas rectangles, particle values) the same way with
// every C++ standard library and in every locale: std::from_chars for floating point is
// missing from older libc++ (and so from some Android NDKs), and strtod alone reads "0,5" or
// "0.5" depending on the process's locale.
#include <optional>
#include <string_view>

namespace eng {

// A number at the start of [p, end): an optional sign, digits with an optional fraction
// ("12", "-0.5", ".5", "3."), an optional exponent ("1e-3", "2E+4"). On success answers the
// value (correctly rounded) and moves p past it. nullopt, p unchanged, when no number starts
// there or it is out of the range of a double. Spaces are not skipped; "inf", "nan" and hex
// are not numbers here.
std::optional<double> parseDecimal(const char*& p, const char* end);

// The whole text as one number, blanks (spaces, tabs) around it allowed: "  12 " is 12,
// "12px" and "" are not numbers.
std::optional<double> parseDecimal(std::string_view text);

}  // namespace eng
