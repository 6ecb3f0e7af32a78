/*
 * Draws random numbers from the system, or from a repeatable sequence once seed() was called.
 */
#include "engine/base/Random.hpp"

#include <cstdlib>

namespace eng {

// splitmix64: small, fast and good enough for game choices.
uint64_t Random::next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint32_t Random::arc4random() {
    if (seeded_) return uint32_t(next() >> 32);
    return ::arc4random();
}

long Random::lrand48() {
    if (seeded_) return long(next() >> 33);
    return ::lrand48();
}

double Random::unit() {
    // Dividing a 31-bit value by 2^31 keeps the result below 1.
    return double(lrand48()) / 2147483648.0;
}

void Random::srand48(long seedval) {
    // Once seeded, this is ignored, so the sequence stays repeatable.
    if (!seeded_) ::srand48(seedval);
}

void Random::seed(uint64_t s) {
    seeded_ = true;
    state_ = s;
}

}  // namespace eng
