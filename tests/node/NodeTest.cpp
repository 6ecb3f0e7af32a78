// The scene graph's node: child order and tags, bounding boxes, conversions between
// spaces, entering and leaving the stage, and removal.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "actions/StageFixture.hpp"
#include "engine/Engine.hpp"
#include "engine/scene/Node.hpp"

namespace {

using namespace std::chrono_literals;
using eng::Node;
using eng::Point;
using eng::Ptr;
using eng::Rect;
using eng::Size;
using Strings = std::vector<std::string>;

class Nodes : public pbtest::StageTest {};

// Returns an owning pointer, so the node lives on until a parent has taken it.
Ptr<Node> tagged(int tag) {
    auto n = Node::create();
    n->setTag(tag);
    return n;
}

std::vector<int> tagsOf(const Node& parent) {
    std::vector<int> out;
    for (const auto& c : parent.children()) out.push_back(c->tag());
    return out;
}

// --- child order and tags -------------------------------------------------------------

TEST_F(Nodes, ChildrenAreOrderedByZThenByArrival) {
    // Sorting by z gives 2 (z -1), then 40 (z 0), then 1 and 3 (both z 5, in the order they were
    // added).
    auto parent = Node::create();
    parent->addChild(tagged(1), 5);
    parent->addChild(tagged(2), -1);
    parent->addChild(tagged(3), 5);
    parent->addChild(tagged(4), 0, 40);  // the tag given with the z wins
    EXPECT_EQ(tagsOf(*parent), (std::vector<int>{2, 40, 1, 3}));
    std::vector<int> sorted;
    // sortedChildren() must agree with children(), including the order among equal z values.
    for (const Node* c : parent->sortedChildren()) sorted.push_back(c->tag());
    EXPECT_EQ(sorted, tagsOf(*parent));
}

TEST_F(Nodes, FindByTagAnswersTheFirstMatchInChildOrderAndAReorderedChildCountsAsNewest) {
    auto parent = Node::create();
    // Child order is now front (z 1), the node tagged 8 (z 1), back (z 3), although back was added
    // first.
    Node* back = parent->addChild(tagged(7), 3);
    Node* front = parent->addChild(tagged(7), 1);
    parent->addChild(tagged(8), 1);
    EXPECT_EQ(parent->getChildByTag(7), front) << "lower z comes first in child order";
    EXPECT_EQ(parent->getChildByTag(9), nullptr);
    // back joins the others at z 1 and takes the last place there, so the order stays front, 8,
    // back.
    parent->reorderChild(back, 1);
    EXPECT_EQ(tagsOf(*parent), (std::vector<int>{7, 8, 7}));
    EXPECT_EQ(parent->getChildByTag(7), front);
    // Moving front to the z it already has is not a no-op: the order becomes 8, back, front, and
    // the search for tag 7 now meets back first.
    parent->reorderChild(front, 1);
    EXPECT_EQ(parent->getChildByTag(7), back) << "reordered to the same z, it goes behind its equals";
    EXPECT_EQ(back->zOrder(), 1);
}

TEST_F(Nodes, AddingANodeThatHasAParentOrNothingIsRefusedWithALogLine) {
    auto first = Node::create();
    auto second = Node::create();
    auto child = Node::create();
    first->addChild(child);
    // The refused call changes neither parent: the child stays where it was and second remains
    // empty.
    second->addChild(child);
    EXPECT_EQ(child->parent(), first.get());
    EXPECT_EQ(second->childrenCount(), 0u);
    EXPECT_TRUE(logged("already has a parent"));
    EXPECT_EQ(first->addChild(nullptr), nullptr);
    EXPECT_TRUE(logged("the child is null"));
    first->removeChildByTag(12345);
    EXPECT_TRUE(logged("no child with tag 12345"));
}

// --- bounding boxes -----------------------------------------------------------------------

struct BoxCase {
    // Names the generated test, and is also what PrintTo() shows when a case fails.
    std::string name;
    // Applied to a node that already sits at (10, 20) with size 100 x 50, so a case states only
    // what it changes.
    std::function<void(Node&)> set;
    Rect box;
};
// Found by googletest through the argument's type; without it a failure would print the struct as
// raw bytes.
void PrintTo(const BoxCase& c, std::ostream* os) {
    *os << c.name;
}

// For a quarter turn clockwise about the bottom left corner, (x, y) becomes (y, -x). The far
// corner (100, 50) goes to (50, -100), so from position (10, 20) the box covers x from 10 to 60
// and y from -80 to 20.
const BoxCase kBoxes[] = {
    {"AnchorBottomLeft", [](Node&) {}, {10, 20, 100, 50}},
    {"AnchorCentre",
     [](Node& n) {
         // The anchor is what sits at the position, so the box starts half a size before it: 10 -
         // 50 = -40 and 20 - 25 = -5.
         n.setAnchorPoint({0.5f, 0.5f});
     },
     {-40, -5, 100, 50}},
    {"ScaledXY",
     [](Node& n) {
         // The scaled size is 200 x 25, and half of it is taken off the position: 10 - 100 = -90
         // and 20 - 12.5 = 7.5.
         n.setAnchorPoint({0.5f, 0.5f});
         n.setScaleX(2);
         n.setScaleY(0.5f);
     },
     {-90, 7.5f, 200, 25}},
    {"MirroredByNegativeScale",
     [](Node& n) {
         n.setAnchorPoint({0.5f, 0.5f});
         // Mirroring about the centre gives the same box again; its width must come out positive
         // despite the negative scale.
         n.setScaleX(-1);
     },
     {-40, -5, 100, 50}},
    {"QuarterTurnClockwise", [](Node& n) { n.setRotation(90); }, {10, -80, 50, 100}},
    {"QuarterTurnAboutTheCentre",
     [](Node& n) {
         // Width and height change places around the fixed centre: 10 - 25 = -15 and 20 - 50 =
         // -30.
         n.setAnchorPoint({0.5f, 0.5f});
         n.setRotation(90);
     },
     {-15, -30, 50, 100}},
    {"EighthTurnWidens",
     [](Node& n) {
         // The diagonal of the square becomes the side of the box: 100 times the square root of 2
         // is 141.4214, half of which lies on either side of the position.
         n.setContentSize({100, 100});
         n.setAnchorPoint({0.5f, 0.5f});
         n.setRotation(-45);
     },
     {10 - 70.7107f, 20 - 70.7107f, 141.4214f, 141.4214f}},
    {"IgnoresVisibilityOpacityAndFlip",
     [](Node& n) {
         n.setVisible(false);
         n.setOpacity(0);
         n.setFlipX(true);
     },
     {10, 20, 100, 50}},
    {"AnchorIgnoredForPosition",
     [](Node& n) {
         n.setAnchorPoint({0.5f, 0.5f});
         // Puts the bottom left corner at the position again; with the centre anchor alone the box
         // would start at (-40, -5).
         n.ignoreAnchorPointForPosition(true);
     },
     {10, 20, 100, 50}},
    {"NoContent",
     [](Node& n) {
         n.setContentSize({0, 0});
     },
     {10, 20, 0, 0}},
};

class BoundingBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoundingBox, FollowsAnchorScaleAndRotationInTheParentsSpace) {
    auto node = Node::create();
    // Set before the case is applied, so that a case may replace the size.
    node->setPosition(10, 20);
    node->setContentSize({100, 50});
    GetParam().set(*node);
    const Rect box = node->boundingBox();
    const Rect& want = GetParam().box;
    EXPECT_NEAR(box.minX(), want.minX(), 1e-3);
    EXPECT_NEAR(box.minY(), want.minY(), 1e-3);
    EXPECT_NEAR(box.size.width, want.size.width, 1e-3);
    EXPECT_NEAR(box.size.height, want.size.height, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Each, BoundingBox, ::testing::ValuesIn(kBoxes),
                         [](const auto& tp) { return tp.param.name; });

TEST_F(Nodes, ANodeWithoutContentIsNeverHit) {
    auto node = Node::create();
    node->setPosition(10, 20);
    // The box is empty, so not even its own corner lies inside it.
    EXPECT_FALSE(node->boundingBox().containsPoint({10, 20}));
}

// --- spaces -------------------------------------------------------------------------------

TEST_F(Nodes, PointsConvertBetweenSpacesThroughScaledAndTurnedParents) {
    auto layer = Node::create();
    layer->setPosition(100, 100);
    layer->setScale(2);
    layer->setRotation(90);  // clockwise: (x, y) becomes (y, -x)
    auto child = Node::create();
    child->setPosition(5, 5);
    layer->addChild(child);

    // Scale comes first, then rotation, then position: (10, 0) becomes (20, 0), then (0, -20),
    // then (100, 80).
    EXPECT_EQ(layer->convertToWorldSpace({10, 0}), Point(100, 80));
    // The child's origin is (5, 5) in the layer: doubled it is (10, 10), turned (10, -10), and
    // moved (110, 90).
    EXPECT_EQ(child->convertToWorldSpace({0, 0}), Point(110, 90));
    EXPECT_EQ(layer->convertToNodeSpace({100, 80}), Point(10, 0));
    // There and back again must give the starting point, within float rounding, also for points
    // outside the node.
    for (Point p : {Point(0, 0), Point(3.5f, -7), Point(640, 384)}) {
        const Point back = child->convertToNodeSpace(child->convertToWorldSpace(p));
        EXPECT_NEAR(back.x, p.x, 1e-3);
        EXPECT_NEAR(back.y, p.y, 1e-3);
    }
}

// A screen tests touches against its children's boxes in its own space: when the layer has
// moved, a target is hit where it is drawn, not where it was put.
TEST_F(Nodes, AMovedLayersTargetsAreHitWhereTheyAreDrawn) {
    Node* layer = added();
    auto target = Node::create();
    target->setContentSize({100, 100});
    target->setAnchorPoint({0.5f, 0.5f});
    target->setPosition(200, 600);
    layer->addChild(target);
    // Only the layer moves. The target keeps its position (200, 600) inside the layer, but is
    // drawn at 600 - 400 = 200.
    layer->runAction(eng::moveBy(1s, {0, -400}));
    run(1s);
    const Point touch{200, 200};  // where the target is drawn now
    // In the layer's space the touch is (200, 600), the middle of the box. The old place, (200,
    // 600) on the stage, becomes (200, 1000) there and misses it.
    EXPECT_TRUE(target->boundingBox().containsPoint(layer->convertToNodeSpace(touch)));
    EXPECT_FALSE(target->boundingBox().containsPoint(layer->convertToNodeSpace({200, 600})));
}

// --- the stage ----------------------------------------------------------------------------

class Noting : public Node {
  public:
    // The journal is held by reference and must outlive the node, whose destructor still writes to
    // it.
    Noting(std::string name, Strings& journal) : name_(std::move(name)), journal_(journal) {}
    ~Noting() override { journal_.push_back(name_ + " gone"); }
    void onEnter() override {
        // Written before the base class is called, since that call passes the event on to the
        // children; so a parent's line comes before those of its children.
        journal_.push_back(name_ + " enter");
        Node::onEnter();
        // Runs after the base class has brought in the existing children, so the newcomer enters
        // after them. The exchange empties the member, so entering a second time adds nothing.
        if (adoptOnEnter) addChild(std::exchange(adoptOnEnter, nullptr));
    }
    void onEnterTransitionDidFinish() override {
        journal_.push_back(name_ + " entered");
        Node::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        journal_.push_back(name_ + " leaving");
        Node::onExitTransitionDidStart();
    }
    void onExit() override {
        journal_.push_back(name_ + " exit");
        Node::onExit();
    }
    Ptr<Node> adoptOnEnter;

  private:
    std::string name_;
    Strings& journal_;
};

TEST_F(Nodes, ASubtreeEntersAndLeavesTheStageWithItsParent) {
    auto parent = eng::make<Noting>("parent", journal);
    parent->addChild(eng::make<Noting>("child", journal));
    parent->adoptOnEnter = eng::make<Noting>("late", journal);  // added from onEnter: enters too
    EXPECT_FALSE(parent->isRunning());
    stage->addChild(parent);
    EXPECT_TRUE(parent->isRunning());
    // The whole subtree enters before the first node is told that the transition has finished, and
    // the late child is included in that second pass.
    EXPECT_EQ(journal, (Strings{"parent enter", "child enter", "late enter", "parent entered",
                                "child entered", "late entered"}));
    journal.clear();
    Node* raw = parent.get();
    // Leaves the stage as the only owner, so that the removal really destroys the subtree; raw
    // stays valid up to that call.
    parent.reset();
    raw->removeFromParentAndCleanup(true);
    // Destruction starts only after the last exit. The parent's line comes first because its own
    // destructor body runs before the base class lets go of the children.
    EXPECT_EQ(journal, (Strings{"parent leaving", "child leaving", "late leaving", "parent exit",
                                "child exit", "late exit", "parent gone", "child gone", "late gone"}));
}

TEST_F(Nodes, ANodeAddedToAParentOffTheStageDoesNotEnter) {
    auto parent = Node::create();
    auto child = eng::make<Noting>("child", journal);
    parent->addChild(child);
    EXPECT_FALSE(child->isRunning());
    EXPECT_TRUE(journal.empty());
}

TEST_F(Nodes, RemovingAllChildrenReleasesThemAtOnceOutsideAStep) {
    Node* parent = added();
    parent->addChild(eng::make<Noting>("a", journal));
    parent->addChild(eng::make<Noting>("b", journal));
    journal.clear();
    parent->removeAllChildren();
    // Leaving and exit come child by child here, but neither child is destroyed until both have
    // left.
    EXPECT_EQ(journal, (Strings{"a leaving", "a exit", "b leaving", "b exit", "a gone", "b gone"}));
    EXPECT_EQ(parent->childrenCount(), 0u);
}

TEST_F(Nodes, ChildrenRemovedDuringAStepGoWhenTheStepIsOver) {
    Node* parent = added();
    parent->addChild(eng::make<Noting>("a", journal));
    parent->addChild(eng::make<Noting>("b", journal));
    journal.clear();
    // Both calls run within the same step, so the second one marks a moment after the removal but
    // before the step's end.
    parent->runAction(eng::sequence(eng::callFunc([parent] { parent->removeAllChildren(); }),
                                    eng::callFunc([this] { journal.push_back("after removal"); })));
    frames(1);
    // The exit events happen at once, while the destruction waits: "after removal" stands before
    // the two "gone" lines.
    EXPECT_EQ(journal,
              (Strings{"a leaving", "a exit", "b leaving", "b exit", "after removal", "a gone", "b gone"}));
}

TEST_F(Nodes, TypeNamesAreTheClassNames) {
    EXPECT_EQ(Node::create()->typeName(), "Node");
    // The name comes out without its enclosing unnamed namespace.
    EXPECT_EQ(eng::make<Noting>("x", journal)->typeName(), "Noting");
}

}  // namespace
