#include "Monkey.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace desk {

namespace {

using K = Command::Kind;

constexpr double kDesignWidth = 1280, kDesignHeight = 768;

Command make(K kind) {
    Command c;
    c.kind = kind;
    return c;
}

Command framesOf(long long n) {
    Command c = make(K::Frames);
    c.frames = n;
    return c;
}

// Nodes a finger could hit: shown (with every ancestor), of some size, and whose middle lies
// on the screen. Their points are in design space.
void touchable(const eng::Node& node, std::vector<const eng::Node*>& out) {
    if (!node.isVisible()) return;
    const eng::Size s = node.contentSize();
    if (s.width > 0 && s.height > 0) {
        const eng::Point middle = node.convertToWorldSpace({s.width / 2, s.height / 2});
        if (middle.x >= 0 && middle.x <= kDesignWidth && middle.y >= 0 && middle.y <= kDesignHeight)
            out.push_back(&node);
    }
    for (const auto& child : node.children()) touchable(*child, out);
}

long long ll(uint64_t v) {
    return static_cast<long long>(v);
}

}  // namespace

Monkey::Monkey(uint64_t seed, std::vector<std::string> screens) : rng_(seed), screens_(std::move(screens)) {}

uint64_t Monkey::below(uint64_t n) {
    return n == 0 ? 0 : rng_() % n;
}

double Monkey::unit() {
    return double(rng_() >> 11) / double(uint64_t(1) << 53);
}

std::string Monkey::nextScreen() {
    if (screenIndex_ % screens_.size() == 0) {
        // A new round: every screen once, in a new order (Fisher-Yates on our own draws).
        for (size_t i = screens_.size(); i > 1; --i) std::swap(screens_[i - 1], screens_[below(i)]);
    }
    return screens_[screenIndex_++ % screens_.size()];
}

// A touch command at a point: most often inside a picture of the running scene, otherwise
// anywhere, a little beyond the edges included. Whole design units, so the script line is exact.
Command Monkey::point(K kind, const eng::Node* scene) {
    Command c = make(kind);
    std::vector<const eng::Node*> nodes;
    if (scene) touchable(*scene, nodes);
    if (!nodes.empty() && below(10) < 8) {
        const eng::Node* node = nodes[below(nodes.size())];
        const eng::Size s = node->contentSize();
        const eng::Point p = node->convertToWorldSpace(
            {float(s.width * (0.2 + 0.6 * unit())), float(s.height * (0.2 + 0.6 * unit()))});
        c.x1 = std::round(std::clamp(double(p.x), -20.0, kDesignWidth + 20));
        c.y1 = std::round(std::clamp(double(p.y), -20.0, kDesignHeight + 20));
    } else {
        c.x1 = std::round(unit() * (kDesignWidth + 40) - 20);
        c.y1 = std::round(unit() * (kDesignHeight + 40) - 20);
    }
    return c;
}

std::vector<Command> Monkey::next(const eng::Node* scene, bool quitDialogAsked) {
    std::vector<Command> out;
    if (!screens_.empty() && events_ % kEventsPerScreen == 0) {
        Command open = make(K::Open);
        open.text = nextScreen();
        out.push_back(open);
    }
    ++events_;
    if (quitDialogAsked) {
        out.push_back(make(K::CancelClose));
    } else {
        const uint64_t roll = below(100);
        if (roll < 62) {
            out.push_back(point(K::Tap, scene));
        } else if (roll < 72) {  // a drag: down, a few moves a frame or more apart, up
            Command down = point(K::Down, scene);
            out.push_back(down);
            double x = down.x1, y = down.y1;
            const long long moves = 2 + ll(below(9));
            for (long long i = 0; i < moves; ++i) {
                out.push_back(framesOf(1 + ll(below(3))));
                x = std::round(std::clamp(x + unit() * 160 - 80, -20.0, kDesignWidth + 20));
                y = std::round(std::clamp(y + unit() * 160 - 80, -20.0, kDesignHeight + 20));
                Command move = make(K::Move);
                move.x1 = x;
                move.y1 = y;
                out.push_back(move);
            }
            Command up = make(K::Up);
            up.x1 = x;
            up.y1 = y;
            out.push_back(up);
        } else if (roll < 77) {
            Command from = point(K::Swipe, scene), to = point(K::Swipe, scene);
            from.x2 = to.x1;
            from.y2 = to.y1;
            from.frames = 3 + ll(below(28));
            out.push_back(from);
        } else if (roll < 80) {  // a finger held down
            Command down = point(K::Down, scene);
            Command up = make(K::Up);
            up.x1 = down.x1;
            up.y1 = down.y1;
            out.push_back(down);
            out.push_back(framesOf(10 + ll(below(80))));
            out.push_back(up);
        } else if (roll < 86) {
            out.push_back(make(K::Back));
        } else if (roll < 89) {
            out.push_back(make(K::Background));
            out.push_back(framesOf(ll(below(30))));
            out.push_back(make(K::Foreground));
        } else if (roll < 91) {
            out.push_back(make(K::MovieEnd));
        } else if (roll < 92) {
            out.push_back(make(K::CancelClose));
        } else if (roll < 93) {
            Command network = make(K::Network);
            network.flag = below(2) == 0;
            out.push_back(network);
        } else if (roll < 94) {  // the device turned, or a window resized
            // Phone and tablet shapes, both ways up; none much larger than the book's own size,
            // so the offscreen drawing keeps its cost.
            static constexpr std::pair<int, int> kSurfaces[] = {{1280, 768}, {768, 1280}, {1600, 960},
                                                                {800, 480},  {600, 1024}, {1024, 768}};
            const auto [width, height] = kSurfaces[below(std::size(kSurfaces))];
            Command surface = make(K::Surface);
            surface.width = width;
            surface.height = height;
            out.push_back(surface);
        } else if (roll < 95) {  // back from the background with a new GL context
            out.push_back(make(K::Background));
            out.push_back(make(K::ContextLoss));
            out.push_back(framesOf(ll(below(10))));
            out.push_back(make(K::Foreground));
        } else {  // long enough for reactions, countdowns and time bars to run out
            out.push_back(framesOf(30 + ll(below(300))));
        }
    }
    out.push_back(framesOf(ll(below(12))));
    return out;
}

}  // namespace desk
