#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/base/Time.hpp"
#include "engine/resources/SpriteFrame.hpp"

namespace eng {

// Frames shown one after another, each for `delayPerUnit`.
class Animation : public Ref {
  public:
    static Ptr<Animation> create(std::vector<Ptr<SpriteFrame>> frames, Seconds delayPerUnit);
    // Frames looked up by name in the frame cache; missing ones are skipped with a log line.
    static Ptr<Animation> createWithFrameNames(const std::vector<std::string>& names, Seconds delayPerUnit);
    // Names from a printf pattern with one integer conversion (%d, %04d, ...):
    // ("main_%d.png", 7, 9) -> main_7.png, main_8.png, main_9.png; first > last counts down.
    // A pattern with no or more than one conversion gives no names and a log line.
    static std::vector<std::string> frameNames(const char* pattern, int first, int last);
    // The same for listed numbers: ("y1p3m%04d.png", {1, 2, 3, 2, 1}).
    static std::vector<std::string> frameNames(const char* pattern, std::initializer_list<int> numbers);
    static std::vector<std::string> frameNames(const char* pattern, const std::vector<int>& numbers);
    // One name: ("game3_%d.png", 4) -> game3_4.png; empty (and the log line) for a bad pattern.
    static std::string frameName(const char* pattern, int number);

    const std::vector<Ptr<SpriteFrame>>& frames() const { return frames_; }
    void addSpriteFrame(const Ptr<SpriteFrame>& f) { frames_.push_back(f); }
    Seconds delayPerUnit() const { return delay_; }
    void setDelayPerUnit(Seconds d) { delay_ = d; }
    Seconds duration() const { return delay_ * double(frames_.size()); }
    bool restoreOriginalFrame() const { return restore_; }
    void setRestoreOriginalFrame(bool r) { restore_ = r; }

  private:
    std::vector<Ptr<SpriteFrame>> frames_;
    Seconds delay_{0};
    bool restore_ = false;
};

}  // namespace eng
