#pragma once
#include <functional>
#include <string>

#include "engine/input/Touch.hpp"
#include "engine/scene/Sprite.hpp"

namespace eng {

// An item showing its normal image, and its selected image while pressed. The call-back
// runs on release over the item.
class MenuItemImage : public Node {
public:
    static Ptr<MenuItemImage> create(const std::string& normalImage, const std::string& selectedImage,
                                     std::function<void(Node*)> callback);
    MenuItemImage();
    bool isSelected() const { return selected_; }
    void selected();
    void unselected();
    void activate();
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }
    Sprite* normalImage() const { return normal_; }
    Sprite* selectedImage() const { return selectedSprite_; }
    // The item's box in its parent's (the menu's) space.
    Rect rect() const { return boundingBox(); }

private:
    Sprite* normal_ = nullptr;
    Sprite* selectedSprite_ = nullptr;
    std::function<void(Node*)> callback_;
    bool selected_ = false, enabled_ = true;
};

// A node of menu items. Registers at priority -128 and swallows the touches it claims;
// claims only touches that begin on a visible item of a visible menu; keeps working
// while the director is paused.
class Menu : public Node, public TouchDelegate {
public:
    static Ptr<Menu> create(std::vector<Ptr<MenuItemImage>> items);
    Menu();
    ~Menu() override;

    bool onTouchBegan(const Touch& touch) override;
    void onTouchMoved(const Touch& touch) override;
    void onTouchEnded(const Touch& touch) override;
    void onTouchCancelled(const Touch& touch) override;
    void onEnter() override;
    void onExit() override;

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }

private:
    MenuItemImage* itemForTouch(const Touch& touch) const;
    MenuItemImage* selectedItem_ = nullptr;
    bool enabled_ = true;
};

}  // namespace eng
