/*
 * Builds animations from frames, and the frame names to find them by. Numbers or a range become
 * names through one checked printf pattern; names are then looked up in the current engine's frame
 * cache. A refused pattern gives no names, and a frame that is null or not found is left out.
 */
#include "engine/resources/Animation.hpp"

#include <cstdio>
#include <cstring>

#include "engine/Engine.hpp"
#include "engine/base/Log.hpp"

namespace eng {

namespace {

// A pattern is safe to hand to snprintf with one int when it has exactly one integer
// conversion (flags, width and precision allowed) and otherwise only "%%".
bool oneIntConversion(const char* pattern) {
    int conversions = 0;
    for (const char* p = pattern; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (*p && std::strchr("-+ #0", *p)) ++p;
        while (*p >= '0' && *p <= '9') ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9') ++p;
        }
        // Refuses length modifiers and '*', with which snprintf would expect something other than
        // the single int passed. A pattern ending in '%' also returns here, before the loop could
        // step past the terminator.
        if (*p != 'd' && *p != 'i') return false;
        ++conversions;
    }
    return conversions == 1;
}

std::string format(const char* pattern, int n) {
    char buf[256];
    int len = std::snprintf(buf, sizeof buf, pattern, n);
    if (len < 0) return {};
    if (size_t(len) < sizeof buf) return std::string(buf, size_t(len));
    // The first call reported the full length, so "%0300d" gets 301 bytes here; the extra one
    // holds the terminator and is trimmed off below.
    std::string out(size_t(len) + 1, '\0');
    std::snprintf(out.data(), out.size(), pattern, n);
    out.resize(size_t(len));
    return out;
}

}  // namespace

Ptr<Animation> Animation::create(std::vector<Ptr<SpriteFrame>> frames, Seconds delayPerUnit) {
    Ptr<Animation> animation(new Animation());
    for (auto& f : frames)
        if (f) animation->frames_.push_back(std::move(f));
    animation->delay_ = delayPerUnit;
    return animation;
}

Ptr<Animation> Animation::createWithFrameNames(const std::vector<std::string>& names, Seconds delayPerUnit) {
    std::vector<Ptr<SpriteFrame>> frames;
    frames.reserve(names.size());
    const SpriteFrameCache& cache = Engine::current().frames();
    // Skipped names make the animation shorter, while the rest keep their order.
    for (const auto& name : names)
        if (Ptr<SpriteFrame> f = cache.spriteFrameByName(name)) frames.push_back(std::move(f));
    return create(std::move(frames), delayPerUnit);
}

std::vector<std::string> Animation::frameNames(const char* pattern, const std::vector<int>& numbers) {
    std::vector<std::string> names;
    if (!pattern || !oneIntConversion(pattern)) {
        log("Animation: frame-name pattern \"%s\" needs exactly one integer conversion",
            pattern ? pattern : "");
        return names;
    }
    names.reserve(numbers.size());
    for (int n : numbers) names.push_back(format(pattern, n));
    return names;
}

std::string Animation::frameName(const char* pattern, int number) {
    const auto names = frameNames(pattern, {number});
    return names.empty() ? std::string() : names.front();
}

// The explicit vector selects the overload that does the work; passing the list itself would call
// this one again.
std::vector<std::string> Animation::frameNames(const char* pattern, std::initializer_list<int> numbers) {
    return frameNames(pattern, std::vector<int>(numbers));
}

std::vector<std::string> Animation::frameNames(const char* pattern, int first, int last) {
    std::vector<int> numbers;
    const int step = first <= last ? 1 : -1;
    for (long long n = first;; n += step) {
        numbers.push_back(int(n));
        // Tested after the push so that last is included: 3 to 1 gives 3, 2, 1, and equal ends
        // give one number.
        if (n == last) break;
    }
    return frameNames(pattern, numbers);
}

}  // namespace eng
