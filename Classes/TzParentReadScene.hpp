#pragma once
// The parents' guide: one tall picture of text that scrolls up and down, and a home button
// back to the main menu. The layer is the delegate of its scroll view and ignores what it says.
#include "engine/scene/Layer.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/widgets/ScrollView.hpp"

class TzParentReadScene : public eng::Layer, public eng::ScrollViewDelegate {
  public:
    static constexpr int kHomeTag = 21;

    // A new scene holding a new guide layer; null when the layer's set-up failed.
    static eng::Ptr<eng::Scene> scene();
    static eng::Ptr<TzParentReadScene> create();
    ~TzParentReadScene() override;

    bool init() override;
    std::string typeName() const override { return "TzParentReadScene"; }
    void onEnter() override;
    bool onTouchBegan(const eng::Touch& touch) override;
    // The home button answers on release, tested on the end point alone.
    void onTouchEnded(const eng::Touch& touch) override;
    void keyBackClicked() override;

    void scrollViewDidScroll(eng::ScrollView*) override {}
    void scrollViewDidZoom(eng::ScrollView*) override {}
    void scrollViewDidClick(eng::ScrollView*, eng::Point) override {}

    eng::ScrollView* scrollView = nullptr;

  private:
    bool onHome(eng::Point world) const;
    void goHome();
};
