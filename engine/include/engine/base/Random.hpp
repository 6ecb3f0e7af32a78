#pragma once
// The one random source of the app. By default it draws from the system's
// arc4random / lrand48 like the device does; seed() makes it repeatable for
// tests and the driver (both generators are then deterministic functions of the seed).
#include <cstdint>
#include <optional>

namespace eng {

class Random {
  public:
    // A value in [0, 2^32).
    uint32_t arc4random();
    // A value in [0, 2^31), as lrand48.
    long lrand48();
    // A value in [0, 1), as drand48 / lrand48 scaled.
    double unit();
    // Reseeds the lrand48 stream, as srand48 (screens call this with time()).
    // When the source was seeded with seed(), this call is ignored so runs stay repeatable.
    void srand48(long seedval);
    // Makes every following draw a deterministic function of `seed`.
    void seed(uint64_t seed);
    bool seeded() const { return seeded_; }

  private:
    uint64_t next();
    bool seeded_ = false;
    uint64_t state_ = 0;
};

}  // namespace eng
