// The dispatcher on its own: order, claims, swallowing, changes during a dispatch, fingers.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/input/Touch.hpp"
#include "support/EngineFixture.hpp"

namespace {

using eng::Point;
using eng::Touch;
using eng::TouchDispatcher;
using pbtest::caseName;
using Journal = std::vector<std::string>;

// A handler that notes every call as "<name> <phase>" and claims as told.
class Probe : public eng::TouchDelegate {
  public:
    // The journal is held by reference and usually shared by several probes, so that one list
    // shows the order of calls between them. It must be declared before the probes and outlive
    // them.
    Probe(std::string name, Journal& journal, bool claims = true)
        : name_(std::move(name)), journal_(journal), claims_(claims) {}
    // Optional hooks that run after the call has been noted; tests use them to change the
    // dispatcher's list from inside a dispatch.
    std::function<void(const Touch&)> onBegan, onEnded;
    Touch lastBegan, lastMoved, lastEnded;

    bool onTouchBegan(const Touch& t) override {
        journal_.push_back(name_ + " began");
        lastBegan = t;
        if (onBegan) onBegan(t);
        // The claim is returned even if the hook has just removed this probe, which is how a test
        // sees what becomes of such a claim.
        return claims_;
    }
    void onTouchMoved(const Touch& t) override {
        journal_.push_back(name_ + " moved");
        lastMoved = t;
    }
    void onTouchEnded(const Touch& t) override {
        journal_.push_back(name_ + " ended");
        lastEnded = t;
        if (onEnded) onEnded(t);
    }
    void onTouchCancelled(const Touch&) override { journal_.push_back(name_ + " cancelled"); }

  private:
    std::string name_;
    Journal& journal_;
    bool claims_;
};

// A whole touch with one small move. The release is at the same point as the move, so a claimant
// notes "began", "moved" and "ended" once each.
void tap(TouchDispatcher& d, Point at, int id = 0) {
    d.touchBegan(id, at);
    d.touchMoved(id, at + Point{1, 1});
    d.touchEnded(id, at + Point{1, 1});
}

constexpr int kPopup = std::numeric_limits<int>::min() + 1;  // sees every touch first
// Has to be lower than TouchDispatcher::kMenuPriority, as the dialog is expected to see a touch
// before the menu does.
constexpr int kDialog = -1000;

// Only the dialog and the menu vary in whether they claim; the popup and the layer claim whatever
// reaches them.
struct PriorityCase {
    const char* what;
    bool dialogClaims, menuClaims;
    Journal expected;
};
void PrintTo(const PriorityCase& c, std::ostream* os) {
    *os << c.what;
}

class PriorityOrder : public ::testing::TestWithParam<PriorityCase> {};

TEST_P(PriorityOrder, LowerFirstAndSwallowingClaimantsHideTheTouchFromTheRest) {
    const PriorityCase& c = GetParam();
    Journal j;
    Probe popup("popup", j), dialog("dialog", j, c.dialogClaims), menu("menu", j, c.menuClaims),
        layer("layer", j);
    TouchDispatcher d;
    // Registered in the opposite order on purpose: priority decides, not arrival.
    d.addTargetedDelegate(&layer, 0, false);
    // The menu and the dialog swallow what they claim; the popup and the layer are registered
    // without swallowing. The flag has no effect when the handler refuses the touch.
    d.addTargetedDelegate(&menu, TouchDispatcher::kMenuPriority, true);
    d.addTargetedDelegate(&dialog, kDialog, true);
    d.addTargetedDelegate(&popup, kPopup, false);

    tap(d, {10, 10});
    EXPECT_EQ(j, c.expected) << c.what;
}

// The popup claims without swallowing, so it shows up in each case beside whoever claims next.
// When the dialog refuses, its "began" stays in the journal but it gets no "moved" or "ended". The
// layer is reached only when both the dialog and the menu refuse.
INSTANTIATE_TEST_SUITE_P(
    Touch, PriorityOrder,
    ::testing::Values(PriorityCase{"the dialog takes the touch",
                                   true,
                                   true,
                                   {"popup began", "dialog began", "popup moved", "dialog moved",
                                    "popup ended", "dialog ended"}},
                      PriorityCase{"the dialog passes, the menu takes it",
                                   false,
                                   true,
                                   {"popup began", "dialog began", "menu began", "popup moved", "menu moved",
                                    "popup ended", "menu ended"}},
                      PriorityCase{"nobody swallows",
                                   false,
                                   false,
                                   {"popup began", "dialog began", "menu began", "layer began", "popup moved",
                                    "layer moved", "popup ended", "layer ended"}}),
    [](const ::testing::TestParamInfo<PriorityCase>& p) { return caseName(p.param.what); });

TEST(TouchDispatcher, EqualPrioritiesRunInRegistrationOrderAndRegisteringAgainMovesToTheBack) {
    Journal j;
    // None of them claims, so a touch leaves just the "began" notes, and those give the order.
    Probe a("a", j, false), b("b", j, false), c("c", j, false);
    TouchDispatcher d;
    d.addTargetedDelegate(&a, 0, false);
    d.addTargetedDelegate(&b, 0, false);
    d.addTargetedDelegate(&c, 0, false);
    d.touchBegan(0, {1, 1});
    d.touchEnded(0, {1, 1});
    EXPECT_EQ(j, (Journal{"a began", "b began", "c began"}));

    j.clear();
    // Adding a known delegate moves its one entry to the back instead of making a second: the
    // count stays 3 and the order becomes b, c, a.
    d.addTargetedDelegate(&a, 0, false);
    EXPECT_EQ(d.delegateCount(), 3u);
    d.touchBegan(0, {1, 1});
    EXPECT_EQ(j, (Journal{"b began", "c began", "a began"}));
}

// Each claimant must get the full data of the touch, not just the first in line. The id 3 shows
// that the finger's number is passed through.
TEST(TouchDispatcher, ANonSwallowingClaimantAndALowerOneGetTheSameTouch) {
    Journal j;
    Probe popup("popup", j), menu("menu", j);
    TouchDispatcher d;
    d.addTargetedDelegate(&popup, kPopup, false);
    d.addTargetedDelegate(&menu, 0, false);

    d.touchBegan(3, {100, 200});
    d.touchMoved(3, {110, 205});
    d.touchEnded(3, {120, 210});
    EXPECT_EQ(
        j, (Journal{"popup began", "menu began", "popup moved", "menu moved", "popup ended", "menu ended"}));
    for (const Probe* p : {&popup, &menu}) {
        EXPECT_EQ(p->lastBegan.location, (Point{100, 200}));
        EXPECT_EQ(p->lastEnded.location, (Point{120, 210}));
        // At the release, `previous` is the place of the last move, while `start` stays where the
        // finger came down.
        EXPECT_EQ(p->lastEnded.previous, (Point{110, 205}));
        EXPECT_EQ(p->lastEnded.start, (Point{100, 200}));
        EXPECT_EQ(p->lastEnded.id, 3);
    }
}

TEST(TouchDispatcher, OnlyAClaimantGetsMovedAndEndedWhereverTheFingerGoes) {
    Journal j;
    // A button handler claims only touches that begin on it (x < 50).
    Probe button("button", j), other("other", j, false);
    TouchDispatcher d;
    struct OnlyLeft : eng::TouchDelegate {
        Probe& inner;
        explicit OnlyLeft(Probe& p) : inner(p) {}
        // The inner probe is called first, so that "button began" is noted for refused touches
        // too; the x test then decides the claim.
        bool onTouchBegan(const Touch& t) override { return inner.onTouchBegan(t) && t.location.x < 50; }
        void onTouchMoved(const Touch& t) override { inner.onTouchMoved(t); }
        void onTouchEnded(const Touch& t) override { inner.onTouchEnded(t); }
    } left(button);
    d.addTargetedDelegate(&left, 0, false);
    d.addTargetedDelegate(&other, 1, false);

    // Pressed on the button, released far away: the button still gets its ended.
    d.touchBegan(0, {10, 10});
    d.touchEnded(0, {900, 700});
    // Pressed elsewhere, released on the button: no ended for the button.
    d.touchBegan(0, {900, 700});
    d.touchEnded(0, {10, 10});
    // The first touch begins at x = 10 and is claimed, so its release at 900, 700 still comes to
    // the button. The second begins at x = 900 and is refused, so its release on the button goes
    // to nobody. The other probe refuses both.
    EXPECT_EQ(j, (Journal{"button began", "other began", "button ended", "button began", "other began"}));
    EXPECT_EQ(button.lastEnded.location, (Point{900, 700}));
}

// A claim lasts only as long as the registration it was made under, whether that ends inside the
// began call or after it.
TEST(TouchDispatcher, AHandlerSwitchedOffGetsNoMovedOrEndedForTheTouchItClaimed) {
    Journal j;
    Probe arrow("arrow", j);
    TouchDispatcher d;
    int replacements = 0;
    // Page 1's next arrow reacts on began and on ended; switching off on began keeps it to one.
    arrow.onBegan = [&](const Touch&) {
        ++replacements;
        // The probe still returns true after this, but it is no longer registered, so the claim
        // must not bring it a "moved" or "ended". If it did, the count would reach 2.
        d.removeDelegate(&arrow);
    };
    arrow.onEnded = [&](const Touch&) { ++replacements; };
    d.addTargetedDelegate(&arrow, 0, false);

    tap(d, {5, 5});
    EXPECT_EQ(replacements, 1);
    EXPECT_EQ(j, (Journal{"arrow began"}));
    EXPECT_FALSE(d.hasDelegate(&arrow));

    // Switched off between began and ended: the claim goes with it; on again is a fresh start.
    j.clear();
    arrow.onBegan = nullptr;
    d.addTargetedDelegate(&arrow, 0, false);
    d.touchBegan(0, {5, 5});
    d.removeDelegate(&arrow);
    // Registered again before the finger lifts. The entry is new and never saw this touch begin,
    // so the move and the release pass it by.
    d.addTargetedDelegate(&arrow, 0, false);
    d.touchMoved(0, {6, 6});
    d.touchEnded(0, {6, 6});
    EXPECT_EQ(j, (Journal{"arrow began"}));
}

// Swallowing is settled by the answer to "began", not by whether the delegate is still in the list
// afterwards. Here the dialog has removed itself and gets nothing more, and the layer must not be
// offered the touch either.
TEST(TouchDispatcher, ASwallowingClaimantThatSwitchesItselfOffStillHidesTheTouch) {
    Journal j;
    Probe dialog("dialog", j), layer("layer", j);
    TouchDispatcher d;
    dialog.onBegan = [&](const Touch&) { d.removeDelegate(&dialog); };
    d.addTargetedDelegate(&dialog, kDialog, true);
    d.addTargetedDelegate(&layer, 0, false);
    tap(d, {1, 1});
    EXPECT_EQ(j, (Journal{"dialog began"}));
}

// A removal counts at once, also for a delegate whose turn in the running pass is still to come.
TEST(TouchDispatcher, HandlersRemovedDuringADispatchAreNotCalledAgain) {
    Journal j;
    Probe first("first", j), second("second", j), third("third", j);
    TouchDispatcher d;
    d.addTargetedDelegate(&first, -1, false);
    d.addTargetedDelegate(&second, 0, false);
    d.addTargetedDelegate(&third, 1, false);
    // The first handler's reaction takes the second one's node off the stage.
    first.onEnded = [&](const Touch&) { d.removeDelegate(&second); };

    tap(d, {1, 1});
    // The second probe got "began" and "moved" like the others. It is removed during the first
    // one's "ended", so in that same pass the call goes from first straight to third.
    EXPECT_EQ(j, (Journal{"first began", "second began", "third began", "first moved", "second moved",
                          "third moved", "first ended", "third ended"}));
    EXPECT_FALSE(d.hasDelegate(&second));
    EXPECT_EQ(d.delegateCount(), 2u);

    j.clear();
    // Now the whole list is emptied during "began": the third probe is not offered the touch, and
    // the first loses its claim, so the release reaches nobody.
    first.onBegan = [&](const Touch&) { d.removeAll(); };
    d.touchBegan(0, {1, 1});
    d.touchEnded(0, {1, 1});
    EXPECT_EQ(j, (Journal{"first began"}));
    EXPECT_EQ(d.delegateCount(), 0u);
}

// An addition made inside a dispatch waits, even when its priority would put it in front of the
// handler that is running.
TEST(TouchDispatcher, HandlersAddedDuringADispatchTakePartFromTheNextTouch) {
    Journal j;
    Probe layer("layer", j), dialog("dialog", j);
    TouchDispatcher d;
    // The layer opens a swallowing dialog in front of itself on began.
    layer.onBegan = [&](const Touch&) { d.addTargetedDelegate(&dialog, kDialog, true); };
    d.addTargetedDelegate(&layer, 0, false);

    tap(d, {1, 1});
    // The dialog was added during "began" yet sees neither that nor the later phases of this tap.
    // The layer keeps its claim to the end, although the dialog would swallow.
    EXPECT_EQ(j, (Journal{"layer began", "layer moved", "layer ended"}));
    EXPECT_TRUE(d.hasDelegate(&dialog));

    j.clear();
    layer.onBegan = nullptr;
    tap(d, {1, 1});
    // From the next touch on the dialog is first in line and swallows, so the layer is not called
    // at all.
    EXPECT_EQ(j, (Journal{"dialog began", "dialog moved", "dialog ended"}));

    // Added and removed again within one dispatch: never there.
    j.clear();
    Probe ghost("ghost", j);
    // Clears out the dialog, which would otherwise swallow the tap before the layer's hook could
    // run.
    d.removeAll();
    layer.onBegan = [&](const Touch&) {
        d.addTargetedDelegate(&ghost, 0, false);
        // Takes back an addition that is still waiting. If only the current list were searched,
        // the ghost would turn up once the dispatch was over.
        d.removeDelegate(&ghost);
    };
    d.addTargetedDelegate(&layer, 0, false);
    tap(d, {1, 1});
    EXPECT_FALSE(d.hasDelegate(&ghost));
    // The layer alone is counted; the ghost must not linger as a waiting entry.
    EXPECT_EQ(d.delegateCount(), 1u);
}

// The dispatcher follows one finger at a time, so a handler never has to tell two overlapping
// touches apart.
TEST(TouchDispatcher, OnlyTheFirstFingerIsATouchUntilItLifts) {
    Journal j;
    Probe layer("layer", j);
    TouchDispatcher d;
    d.addTargetedDelegate(&layer, 0, false);

    d.touchBegan(0, {1, 1});
    // Dropped from start to finish: its move and release must neither reach the layer nor end the
    // first finger's touch.
    d.touchBegan(1, {50, 50});  // a second finger
    d.touchMoved(1, {60, 60});
    d.touchEnded(1, {60, 60});
    d.touchMoved(0, {2, 2});
    EXPECT_TRUE(d.isTouchActive());
    d.touchEnded(0, {2, 2});
    EXPECT_FALSE(d.isTouchActive());
    d.touchBegan(1, {70, 70});  // once the first is up, any finger may start a touch
    d.touchEnded(1, {70, 70});
    // The first three notes belong to finger 0, the last two to finger 1 once it starts a touch of
    // its own.
    EXPECT_EQ(j, (Journal{"layer began", "layer moved", "layer ended", "layer began", "layer ended"}));
    EXPECT_EQ(layer.lastBegan.location, (Point{70, 70}));
}

// A second "began" from the active finger means that its release was lost. The claimant gets
// "cancelled" for the old touch before the new one begins, so each "began" it sees is closed.
TEST(TouchDispatcher, TheSameFingerBeginningAgainClosesItsLostTouchFirst) {
    Journal j;
    Probe layer("layer", j);
    TouchDispatcher d;
    d.addTargetedDelegate(&layer, 0, false);
    d.touchBegan(0, {1, 1});
    d.touchBegan(0, {9, 9});  // its lift never arrived
    d.touchEnded(0, {9, 9});
    EXPECT_EQ(j, (Journal{"layer began", "layer cancelled", "layer began", "layer ended"}));
}

// Switching off ends the delivery of a running touch silently: the journal shows no "cancelled"
// and no "ended" for it.
TEST(TouchDispatcher, WhileDisabledNothingIsDispatchedAndATouchBegunThenStaysUnseen) {
    Journal j;
    Probe layer("layer", j);
    TouchDispatcher d;
    d.addTargetedDelegate(&layer, 0, false);

    d.touchBegan(0, {1, 1});  // claimed before the switch
    d.setDispatchEnabled(false);
    d.touchMoved(0, {2, 2});
    d.touchEnded(0, {2, 2});
    d.touchBegan(0, {3, 3});  // begins while disabled
    // Switched on while the finger is still down. Since its "began" was not dispatched, the rest
    // of this touch stays unseen as well.
    d.setDispatchEnabled(true);
    d.touchMoved(0, {4, 4});
    d.touchEnded(0, {4, 4});
    // A new touch by another finger is delivered normally, which shows that neither of the earlier
    // touches still blocks the dispatcher.
    d.touchBegan(1, {5, 5});
    EXPECT_EQ(j, (Journal{"layer began", "layer began"}));
    EXPECT_EQ(layer.lastBegan.location, (Point{5, 5}));
}

// --- back key ------------------------------------------------------------------------

class BackProbe : public eng::KeypadDelegate {
  public:
    // Shares the journal by reference like the touch probe, and notes just its name, as the back
    // key has no phases.
    BackProbe(std::string name, Journal& j) : name_(std::move(name)), j_(j) {}
    std::function<void()> onBack;
    void keyBackClicked() override {
        j_.push_back(name_);
        // The hook runs after the note, so it may add or remove delegates while the delivery is
        // still under way.
        if (onBack) onBack();
    }

  private:
    std::string name_;
    Journal& j_;
};

// Unlike a touch, a back press is not claimed by anyone: each delegate in the list gets it, in the
// order of being added.
TEST(KeypadDispatcher, TheBackKeyReachesEveryEnabledDelegateInTheOrderTheyEnabledIt) {
    Journal j;
    BackProbe menu("menu", j), popup("popup", j), late("late", j);
    eng::KeypadDispatcher k;
    k.add(&menu);
    k.add(&popup);
    // Here a repeated add changes nothing, whereas the touch dispatcher moves a delegate
    // registered again to the back.
    k.add(&menu);  // already there: no second delivery, no new place
    k.backClicked();
    EXPECT_EQ(j, (Journal{"menu", "popup"}));

    // Changes during a delivery: the removed one is skipped at once, the added one waits.
    j.clear();
    menu.onBack = [&] {
        // The popup comes after the menu and has not been called yet, so it must miss even this
        // press; the late one is first called on the next.
        k.remove(&popup);
        k.add(&late);
    };
    k.backClicked();
    EXPECT_EQ(j, (Journal{"menu"}));
    j.clear();
    menu.onBack = nullptr;
    k.backClicked();
    EXPECT_EQ(j, (Journal{"menu", "late"}));

    j.clear();
    k.setDispatchEnabled(false);
    // While disabled the press is dropped although the menu and the late probe are still in the
    // list.
    k.backClicked();
    EXPECT_TRUE(j.empty());
    k.setDispatchEnabled(true);
    k.remove(&menu);
    k.remove(&late);
    // Enabled again but with an empty list, so the press has nowhere to go and nothing is noted.
    k.backClicked();
    EXPECT_TRUE(j.empty());
}

}  // namespace
