#pragma once
// One time type for the whole engine: seconds as a double. Call sites write
// `0.3s` or `5s` after `using namespace std::chrono_literals;` in their own source
// file; both convert to Seconds implicitly.
#include <chrono>

namespace eng {

using Seconds = std::chrono::duration<double>;

// The fixed frame of tests and the headless driver.
inline constexpr Seconds kFrame{1.0 / 60.0};

// Time comparisons tolerate the rounding of summed frame lengths, so that
// eighteen frames of 1/60 s count as 0.3 s.
inline constexpr double kTimeEpsilon = 1e-9;

}  // namespace eng
