#pragma once
// What each simulated frame of a headless run cost on the wall clock, one JSON object a line:
//     {"frame":N,"t":S,"update_us":U,"draw_us":D}
// N the frame (0 is the launch, the renderer entry's first call), S its simulated time in
// seconds, U microseconds spent in the main-loop step without drawing, D the microseconds
// spent drawing it (only on lines of frames that were drawn).
#include <chrono>
#include <optional>
#include <ostream>

namespace desk {

class FrameTimes {
  public:
    using Clock = std::chrono::steady_clock;
    // Writes to `out`, which must outlive this. `frameSeconds` converts frames to "t".
    explicit FrameTimes(std::ostream& out, double frameSeconds = 1.0 / 60.0)
        : out_(out), frameSeconds_(frameSeconds) {}
    void write(unsigned long frame, Clock::duration update, std::optional<Clock::duration> draw);
    bool good() const { return bool(out_); }

  private:
    std::ostream& out_;
    double frameSeconds_;
};

}  // namespace desk
