#include "FrameTimes.hpp"

#include "engine/base/JsonWriter.hpp"

namespace desk {

namespace {
double micros(FrameTimes::Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}
}  // namespace

void FrameTimes::write(unsigned long frame, Clock::duration update, std::optional<Clock::duration> draw) {
    eng::JsonWriter w;
    w.beginObject();
    w.field("frame", int64_t(frame));
    w.field("t", double(frame) * frameSeconds_);
    w.field("update_us", micros(update));
    if (draw) w.field("draw_us", micros(*draw));
    w.endObject();
    // Not flushed per line: a flush costs more than a frame, and the file is read afterwards.
    out_ << w.text() << '\n';
}

}  // namespace desk
