#pragma once
// The parents' guide: one tall picture of text that scrolls up and down, and a home button
// back to the main menu. The layer is the delegate of its scroll view and ignores what it says.
#include "ScreenLayer.hpp"
#include "engine/widgets/ScrollView.hpp"

class TzParentReadScene : public Screen<TzParentReadScene>, public eng::ScrollViewDelegate {
  public:
    static constexpr int kHomeTag = 21;

    ~TzParentReadScene() override;

    bool init() override;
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
