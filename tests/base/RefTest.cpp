// Intrusive reference counting: who holds a reference, and that the last one to go
// destroys the object at once.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/Ref.hpp"

namespace {

using eng::Ptr;

struct Thing : eng::Ref {
    explicit Thing(std::vector<std::string>& journal, std::string name = "thing")
        : journal_(journal), name_(std::move(name)) {}
    ~Thing() override { journal_.push_back(name_ + " gone"); }

  private:
    std::vector<std::string>& journal_;
    std::string name_;
};
struct Special : Thing {
    using Thing::Thing;
};

TEST(Ref, EachPointerHoldsOneReferenceAndTheLastOneDestroysAtOnce) {
    std::vector<std::string> journal;
    Ptr<Thing> a = eng::make<Thing>(journal);
    EXPECT_EQ(a->refCount(), 1);
    {
        Ptr<Thing> b = a;
        EXPECT_EQ(a->refCount(), 2);
        Ptr<Thing> c = std::move(b);
        EXPECT_EQ(a->refCount(), 2) << "a move hands the reference over";
        EXPECT_FALSE(b);
    }
    EXPECT_EQ(a->refCount(), 1);
    EXPECT_TRUE(journal.empty());
    a = nullptr;
    EXPECT_EQ(journal, std::vector<std::string>{"thing gone"});
}

TEST(Ref, AdoptingARawPointerTakesANewReference) {
    std::vector<std::string> journal;
    Ptr<Thing> owner = eng::make<Thing>(journal);
    Thing* raw = owner.get();
    Ptr<Thing> again(raw);
    EXPECT_EQ(raw->refCount(), 2);
    owner.reset();
    EXPECT_TRUE(journal.empty());
    Thing* detached = again.detach();
    EXPECT_EQ(detached->refCount(), 1) << "detach gives the reference to the caller";
    detached->release();
    EXPECT_EQ(journal.size(), 1u);
}

TEST(Ref, PointersConvertToBasesAndCastBackToWhatTheObjectIs) {
    std::vector<std::string> journal;
    Ptr<Special> special = eng::make<Special>(journal);
    Ptr<Thing> base = special;
    EXPECT_EQ(base->refCount(), 2);
    EXPECT_EQ(eng::ptr_cast<Special>(base), special);
    Ptr<Thing> plain = eng::make<Thing>(journal);
    EXPECT_FALSE(eng::ptr_cast<Special>(plain));
    Ptr<Thing> none;
    EXPECT_FALSE(none);
    EXPECT_EQ(none.get(), nullptr);
}

// A held pointer hands out its object; a temporary does not, since its object may be
// destroyed with it at the end of the statement (`Thing* t = make<Thing>()` would dangle).
static_assert(std::is_convertible_v<Ptr<Special>&, Special*>);
static_assert(std::is_convertible_v<const Ptr<Special>&, Thing*>);
static_assert(!std::is_convertible_v<Ptr<Special>&&, Special*>);
static_assert(!std::is_convertible_v<Ptr<Special>, Thing*>);
static_assert(!std::is_convertible_v<const Ptr<Special>&&, Special*>);

TEST(Ref, AHeldPointerConvertsToItsRawPointerWithoutTakingAReference) {
    std::vector<std::string> journal;
    Ptr<Special> special = eng::make<Special>(journal);
    Thing* raw = special;
    EXPECT_EQ(raw, special.get());
    EXPECT_EQ(special->refCount(), 1);
}

TEST(Ref, ReplacingTheObjectOfAPointerReleasesTheOldOne) {
    std::vector<std::string> journal;
    Ptr<Thing> p = eng::make<Thing>(journal, "first");
    p = eng::make<Thing>(journal, "second");
    EXPECT_EQ(journal, std::vector<std::string>{"first gone"});
    Ptr<Thing>& same = p;
    p = same;  // assigning a pointer to itself keeps the object
    EXPECT_EQ(p->refCount(), 1);
}

}  // namespace
