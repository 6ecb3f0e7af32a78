#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/input/Touch.hpp"
#include "engine/scene/Sprite.hpp"

namespace eng {

// An item showing its normal image, and its selected image while pressed. Both images
// are children at the item's origin; the item takes the normal image's size and turns
// about its centre. The call-back runs on release over the item and is handed the item.
class MenuItemImage : public Node {
  public:
    static Ptr<MenuItemImage> create(const std::string& normalImage, const std::string& selectedImage,
                                     std::function<void(Node*)> callback);
    MenuItemImage();
    bool isSelected() const { return selected_; }
    void selected();
    void unselected();
    // Runs the call-back (when enabled).
    void activate();
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }
    void setCallback(std::function<void(Node*)> callback) { callback_ = std::move(callback); }
    Sprite* normalImage() const { return normal_; }
    Sprite* selectedImage() const { return selectedSprite_; }
    // The item's box in its parent's (the menu's) space.
    Rect rect() const { return boundingBox(); }
    // Whether a design-space point lies on the item (its content, in its own space).
    bool containsWorldPoint(Point world) const;

  private:
    Sprite* normal_ = nullptr;
    Sprite* selectedSprite_ = nullptr;
    std::function<void(Node*)> callback_;
    bool selected_ = false, enabled_ = true;
};

// A node of menu items, by default at the window's centre with its items at its origin.
// Registers at priority -128 and swallows the touches it claims; claims only touches that
// begin on a visible enabled item of a visible enabled menu (whose parents are visible too);
// keeps working while the director is paused. While the finger moves, the item under it
// shows as selected; releasing over an item runs that item's call-back.
class Menu : public Node, public TouchDelegate {
  public:
    static Ptr<Menu> create(std::vector<Ptr<MenuItemImage>> items);
    static Ptr<Menu> create(const Ptr<MenuItemImage>& item) { return create(std::vector{item}); }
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
    // The item shown pressed, null when none.
    MenuItemImage* selectedItem() const { return selectedItem_.get(); }

  private:
    MenuItemImage* itemForTouch(const Touch& touch) const;
    bool isShown() const;
    void select(MenuItemImage* item);
    Ptr<MenuItemImage> selectedItem_;
    bool enabled_ = true;
    bool tracking_ = false;
};

}  // namespace eng
