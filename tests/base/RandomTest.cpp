// The one random source: repeatable when seeded, the system's generators otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "engine/base/Random.hpp"

namespace {

// Twenty values that mix both generators, so that two sources compare equal only if both of their
// streams agree.
std::vector<long> draws(eng::Random& r) {
    std::vector<long> out;
    // The first draw fills the digits above the lowest five and the second those five: 123 and
    // 45678 give 12345678.
    for (int i = 0; i < 20; ++i) out.push_back(long(r.arc4random() % 1000) * 100000 + r.lrand48() % 100000);
    return out;
}

TEST(Random, ASeededSourceRepeatsItselfAndIgnoresTheScreensReseeding) {
    eng::Random a, b, c;
    a.seed(42);
    b.seed(42);
    c.seed(43);
    b.srand48(12345);  // a screen seeding with time(): the seeded run stays repeatable
    const auto first = draws(a);
    EXPECT_EQ(first, draws(b));
    EXPECT_NE(first, draws(c));
    EXPECT_TRUE(a.seeded());
}

TEST(Random, DrawsStayInTheirRangesAndChoicesCoverEveryValue) {
    eng::Random r;
    // The fixed seed makes the coverage check below repeatable: it cannot fail by an unlucky run.
    r.seed(7);
    std::set<uint32_t> choices;
    for (int i = 0; i < 2000; ++i) {
        const long l = r.lrand48();
        EXPECT_GE(l, 0);
        // lrand48 yields 31 bits, so 2147483648 itself is already out of range.
        EXPECT_LT(l, 1L << 31);
        const double u = r.unit();
        EXPECT_GE(u, 0.0);
        EXPECT_LT(u, 1.0);
        choices.insert(r.arc4random() % 10);
    }
    EXPECT_EQ(choices.size(), 10u);
}

TEST(Random, UnseededItIsTheSystemsGenerator) {
    eng::Random r;
    EXPECT_FALSE(r.seeded());
    r.srand48(99);
    // Drawn before the global reseeding below, since that restarts the state the process shares.
    // Both values are then the first draw after seed 99.
    const long mine = r.lrand48();
    ::srand48(99);
    EXPECT_EQ(mine, ::lrand48());
}

}  // namespace
