#pragma once
// A progress bar over a picture: it shows the part of its sprite that the percentage
// (0-100, clamped) uncovers. Bar type: the uncovered part is a rectangle that grows from
// the midpoint (normalised, 0-1 on each axis) along the axes whose change rate is 1; an
// axis with rate 0 is always shown whole. So midpoint (0, 0) with rate (1, 0) grows from
// the left edge, midpoint (1, 0) with rate (1, 0) from the right edge. Radial type: a
// clockwise sweep around the midpoint, starting at twelve o'clock.
// The bar's content size is the sprite's; its anchor is the centre; it draws the sprite's
// colour and opacity times its own.
#include "engine/actions/Action.hpp"
#include "engine/scene/Sprite.hpp"

namespace eng {

class ProgressTimer : public Node {
  public:
    enum class Type { Radial, Bar };
    // Null when the sprite is null.
    static Ptr<ProgressTimer> create(const Ptr<Sprite>& sprite);
    ProgressTimer();

    void setType(Type type) { type_ = type; }
    Type type() const { return type_; }
    void setMidpoint(Point midpoint);
    Point midpoint() const { return midpoint_; }
    void setBarChangeRate(Point rate);
    Point barChangeRate() const { return rate_; }
    // Clamped to 0-100.
    void setPercentage(float percent);
    float percentage() const { return percentage_; }
    void setReverseDirection(bool reverse) { reverse_ = reverse; }
    Sprite* sprite() const { return sprite_.get(); }
    void setSprite(const Ptr<Sprite>& sprite);

    // Bar type: the uncovered rectangle in normalised sprite coordinates (0-1, origin
    // bottom left); empty at 0 percent.
    Rect barRegion() const;

    void draw(Renderer& renderer, const DrawState& state) override;

  private:
    void drawBar(Renderer& renderer, const DrawState& state);
    void drawRadial(Renderer& renderer, const DrawState& state);

    Ptr<Sprite> sprite_;
    Type type_ = Type::Radial;
    Point midpoint_{0.5f, 0.5f};
    Point rate_{1, 1};
    float percentage_ = 0;
    bool reverse_ = false;
};

// Changes a progress bar's percentage from its value when the action starts to `percent`
// over `d`. On a node that is not a progress bar it does nothing.
Ptr<Tween> progressTo(Seconds d, float percent);
Ptr<Tween> progressFromTo(Seconds d, float fromPercent, float toPercent);

}  // namespace eng
