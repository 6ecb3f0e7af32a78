/*
 * Ripples the picture of a node and its subtree while a tween runs. Starting the tween registers
 * it with a filter on the target node, installed there if missing, and each update stores the
 * progress. The deformation happens later, at drawing time: the filter collects the tweens still
 * running and sends the subtree through a temporary renderer, which asks each of them for its
 * offset at every vertex. Tweens on one node share a filter, and the last to detach takes it off
 * the node.
 */
#include "engine/widgets/Waves.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/render/Renderer.hpp"
#include "engine/scene/Node.hpp"

namespace eng {

namespace {

class WavesTween;

// Sits on a node while grid effects run on it: draws the node's subtree through a renderer
// that cuts every quad into the grid and displaces the grid's vertices by the sum of the
// running effects.
class GridFilter final : public DrawFilter {
  public:
    // Adding the same effect twice keeps one entry, so its offset is never summed twice.
    void add(WavesTween* effect) {
        if (std::find(effects_.begin(), effects_.end(), effect) == effects_.end()) effects_.push_back(effect);
    }
    void remove(WavesTween* effect) {
        effects_.erase(std::remove(effects_.begin(), effects_.end(), effect), effects_.end());
    }
    bool empty() const { return effects_.empty(); }
    size_t activeCount() const;
    void visit(Node& node, Renderer& renderer, const DrawState& parentState) override;

  private:
    std::vector<WavesTween*> effects_;  // unregister themselves when they end or go
};

class WavesTween final : public Tween {
  public:
    WavesTween(Seconds d, GridSize grid, unsigned waves, float amplitude, bool horizontal, bool vertical)
        : Tween(d),
          grid_{std::max(1, grid.columns), std::max(1, grid.rows)},
          waves_(waves),
          amplitude_(amplitude),
          horizontal_(horizontal),
          vertical_(vertical) {}
    ~WavesTween() override { detach(); }

    void begin() override {
        // A tween begun again may have another target by now, so it leaves its earlier filter
        // first.
        detach();
        t_ = 0;
        Node* node = target();
        if (!node) return;
        // The cast gives null both for no filter and for one of another kind; the check below
        // tells them apart.
        auto filter = std::dynamic_pointer_cast<GridFilter>(node->drawFilter());
        if (!filter) {
            if (node->drawFilter()) return;  // another kind of filter owns this node's drawing
            filter = std::make_shared<GridFilter>();
            node->setDrawFilter(filter);
        }
        filter->add(this);
        // Held weakly: once the node and its filter are gone, detach() finds nothing to lock and
        // never touches node_.
        filter_ = filter;
        node_ = node;
    }
    void update(float t) override {
        t_ = t;
        if (t >= 1.0f) detach();  // the end state is the flat picture
    }

    // Running: begun, not ended, and neither it nor a container of it was stopped.
    bool active() const { return !isHalted() && !isDone(); }
    GridSize grid() const { return grid_; }
    Point displacement(Point local) const {
        return wavesDisplacement(local, t_, waves_, amplitude_, horizontal_, vertical_);
    }

  private:
    void detach() {
        auto filter = filter_.lock();
        filter_.reset();
        if (!filter) return;
        filter->remove(this);
        // The node is alive while its filter is: the filter is only reachable through it.
        if (filter->empty() && node_ && node_->drawFilter() == filter) node_->setDrawFilter(nullptr);
        node_ = nullptr;
    }

    GridSize grid_;
    unsigned waves_;
    float amplitude_;
    bool horizontal_, vertical_;
    float t_ = 0;
    std::weak_ptr<GridFilter> filter_;
    Node* node_ = nullptr;
};

// May be less than the number registered: a halted tween stays in the list but is not counted.
size_t GridFilter::activeCount() const {
    return size_t(
        std::count_if(effects_.begin(), effects_.end(), [](const WavesTween* e) { return e->active(); }));
}

// Receives the subtree's drawing in design space and hands it on deformed.
class GridRenderer final : public Renderer {
  public:
    GridRenderer(Renderer& out, const AffineTransform& nodeToDesign, std::vector<const WavesTween*> effects,
                 GridSize grid)
        : out_(out),
          toDesign_(nodeToDesign),
          toNode_(nodeToDesign.inverted()),
          effects_(std::move(effects)),
          grid_(grid) {}

    void drawTriangles(const Texture* texture, std::span<const Vertex> vertices,
                       std::span<const int> indices) override {
        if (isQuad(vertices, indices)) {
            drawGrid(texture, vertices);
            return;
        }
        // Other shapes are not subdivided. Their vertices move one for one, so the indices still
        // fit.
        std::vector<Vertex> moved(vertices.begin(), vertices.end());
        for (auto& v : moved) v.position = displace(v.position);
        out_.drawTriangles(texture, moved, indices);
    }
    // Clip rectangles pass through undeformed.
    void pushClip(const Rect& designRect) override { out_.pushClip(designRect); }
    void popClip() override { out_.popClip(); }

  private:
    static bool isQuad(std::span<const Vertex> v, std::span<const int> i) {
        static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
        return v.size() == 4 && i.size() == 6 && std::equal(i.begin(), i.end(), kQuad);
    }
    Point displace(Point design) const {
        // Offsets are taken in the node's own space, so they turn and scale with the node. Each
        // effect sees the undisplaced point, so their order does not matter.
        const Point local = toNode_.apply(design);
        Point d;
        for (const WavesTween* e : effects_) d += e->displacement(local);
        return toDesign_.apply(local + d);
    }
    // Cuts the quad (corners bl, br, tr, tl) into the grid and displaces each vertex.
    void drawGrid(const Texture* texture, std::span<const Vertex> q) {
        const int cols = grid_.columns, rows = grid_.rows;
        mesh_.clear();
        // Cells share their corners: a 4 x 3 grid has 5 * 4 = 20 vertices, stored row by row from
        // the bottom, left to right.
        mesh_.reserve(size_t(cols + 1) * size_t(rows + 1));
        for (int j = 0; j <= rows; ++j) {
            const float t = float(j) / float(rows);
            for (int i = 0; i <= cols; ++i) {
                const float s = float(i) / float(cols);
                // Blends along the bottom and top edges by s, then between them by t. Only
                // positions are displaced; the uv stay regular, so the texture bends with the
                // mesh.
                auto mix = [&](Point a, Point b, Point c, Point d) {
                    const Point bottom = a + (b - a) * s, top = d + (c - d) * s;
                    return bottom + (top - bottom) * t;
                };
                Vertex v;
                v.position = displace(mix(q[0].position, q[1].position, q[2].position, q[3].position));
                v.uv = mix(q[0].uv, q[1].uv, q[2].uv, q[3].uv);
                v.color = q[0].color;
                mesh_.push_back(v);
            }
        }
        drawGridMesh(out_, texture, mesh_, cols, rows);
    }

    Renderer& out_;
    AffineTransform toDesign_, toNode_;
    std::vector<const WavesTween*> effects_;
    GridSize grid_;
    std::vector<Vertex> mesh_;
};

void GridFilter::visit(Node& node, Renderer& renderer, const DrawState& parentState) {
    std::vector<const WavesTween*> running;
    GridSize grid{1, 1};
    for (const WavesTween* e : effects_) {
        if (!e->active()) continue;
        running.push_back(e);
        // Effects share one mesh, the finest asked for on each axis: {4, 10} and {8, 3} give {8,
        // 10}.
        grid.columns = std::max(grid.columns, e->grid().columns);
        grid.rows = std::max(grid.rows, e->grid().rows);
    }
    if (running.empty()) {
        node.visit(renderer, parentState);
        return;
    }
    const AffineTransform nodeToDesign = parentState.transform * node.nodeToParentTransform();
    GridRenderer deforming(renderer, nodeToDesign, std::move(running), grid);
    node.visit(deforming, parentState);
}

}  // namespace

Point wavesDisplacement(Point local, float t, unsigned waves, float amplitude, bool horizontal,
                        bool vertical) {
    // The wave makes `waves` full turns as t goes from 0 to 1: with 2 waves, t = 0.25 gives a
    // phase of pi. Position adds 0.01 radians per unit, so the ripple repeats about every 628
    // units. At t = 0 the offset is already sin(1), or 0.84 of the amplitude, at coordinate 100.
    const double phase = 2 * std::numbers::pi * double(waves) * double(t);
    Point d;
    // `vertical` shifts x by height and `horizontal` shifts y by x; with both off the offset stays
    // zero.
    if (vertical) d.x = float(amplitude * std::sin(phase + 0.01 * local.y));
    if (horizontal) d.y = float(amplitude * std::sin(phase + 0.01 * local.x));
    return d;
}

Ptr<Tween> waves(Seconds d, GridSize grid, unsigned count, float amplitude, bool horizontal, bool vertical) {
    return make<WavesTween>(d, grid, count, amplitude, horizontal, vertical);
}

size_t activeGridEffectCount(const Node& node) {
    // A node without a filter, or with one of another kind, counts as 0.
    auto filter = std::dynamic_pointer_cast<GridFilter>(node.drawFilter());
    return filter ? filter->activeCount() : 0;
}

}  // namespace eng
