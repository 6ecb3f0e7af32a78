/*
 * Turns touches into button presses. A menu claims a touch that begins on one of its image items,
 * moves the highlight as the finger slides, and runs the call-back of the item still under the
 * finger at release. It joins the touch dispatcher in onEnter and leaves it in onExit. tracking_
 * marks a claimed touch and selectedItem_ the highlighted item, which is null while the finger is
 * off the items. The items themselves swap pictures and hold the call-back; the menu decides when
 * either happens.
 */
#include "engine/scene/Menu.hpp"

#include "engine/Engine.hpp"

namespace eng {

// --- MenuItemImage -------------------------------------------------------------------

MenuItemImage::MenuItemImage() {
    setAnchorPoint({0.5f, 0.5f});
}

Ptr<MenuItemImage> MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                         std::function<void(Node*)> callback) {
    auto item = make<MenuItemImage>();
    // A missing picture leaves an empty sprite (logged by the sprite); the item stays usable.
    Ptr<Sprite> normal = Sprite::create(normalImage);
    if (!normal) normal = Sprite::create();
    Ptr<Sprite> chosen = Sprite::create(selectedImage);
    if (!chosen) chosen = Sprite::create();
    for (const Ptr<Sprite>& image : {normal, chosen}) {
        image->setAnchorPoint({0, 0});
        image->setPosition(0, 0);
        item->addChild(image);
    }
    chosen->setVisible(false);
    item->normal_ = normal.get();
    item->selectedSprite_ = chosen.get();
    // The touch area is the size of the normal picture; a larger selected picture does not widen
    // it.
    item->setContentSize(normal->contentSize());
    item->callback_ = std::move(callback);
    return item;
}

void MenuItemImage::selected() {
    selected_ = true;
    // Without a selected picture the normal one stays up rather than nothing at all.
    const Size s = selectedSprite_->contentSize();
    if (s.width > 0 && s.height > 0) {
        normal_->setVisible(false);
        selectedSprite_->setVisible(true);
    }
}

void MenuItemImage::unselected() {
    selected_ = false;
    normal_->setVisible(true);
    selectedSprite_->setVisible(false);
}

void MenuItemImage::activate() {
    if (!enabled_ || !callback_) return;
    // The call-back may remove the item (or its whole screen); keep it alive until it returns.
    Ptr<MenuItemImage> self(this);
    // A copy is called, so the running function object survives even if callback_ is replaced
    // meanwhile.
    auto callback = callback_;
    callback(this);
}

bool MenuItemImage::containsWorldPoint(Point world) const {
    const Size s = contentSize();
    // The test runs in the item's own space, where its box is upright with the bottom left at the
    // origin, however the item is turned or scaled.
    return Rect({0, 0}, s).containsPoint(convertToNodeSpace(world));
}

// --- Menu ----------------------------------------------------------------------------

Menu::Menu() {
    ignoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    Engine* e = Engine::currentOrNull();
    const Size win = e ? e->director().visibleSize() : Size{1280, 768};
    setContentSize(win);
    setPosition(win.width / 2, win.height / 2);
}

// A menu may outlive the engine, so its absence is tolerated here, unlike in onEnter and onExit.
Menu::~Menu() {
    if (Engine* e = Engine::currentOrNull()) e->touch().removeDelegate(this);
}

Ptr<Menu> Menu::create(std::vector<Ptr<MenuItemImage>> items) {
    auto menu = make<Menu>();
    for (const auto& item : items)
        if (item) menu->addChild(item);
    return menu;
}

void Menu::onEnter() {
    Engine::current().touch().addTargetedDelegate(this, TouchDispatcher::kMenuPriority, true);
    Node::onEnter();
}

void Menu::onExit() {
    Engine::current().touch().removeDelegate(this);
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = nullptr;
    // A touch still in progress ends here for the menu; a tracking_ left set would make
    // onTouchBegan refuse touches after the next onEnter.
    tracking_ = false;
    Node::onExit();
}

bool Menu::isShown() const {
    // Visibility is a flag of each node alone, so a hidden ancestor is found only by walking up to
    // the root.
    for (const Node* n = this; n; n = n->parent())
        if (!n->isVisible()) return false;
    return true;
}

MenuItemImage* Menu::itemForTouch(const Touch& touch) const {
    // The topmost item (drawn last) wins where items overlap.
    const auto& sorted = sortedChildren();
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        auto* item = dynamic_cast<MenuItemImage*>(*it);
        if (item && item->isVisible() && item->isEnabled() && item->containsWorldPoint(touch.location))
            return item;
    }
    return nullptr;
}

void Menu::select(MenuItemImage* item) {
    // Repeated moves over the same item stop here and do not toggle its pictures again; a null
    // item just clears the highlight.
    if (selectedItem_.get() == item) return;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = Ptr<MenuItemImage>(item);
    if (selectedItem_) selectedItem_->selected();
}

bool Menu::onTouchBegan(const Touch& touch) {
    // One touch at a time: a second finger is refused while the first is tracked.
    if (tracking_ || !enabled_ || !isRunning() || !isShown()) return false;
    MenuItemImage* item = itemForTouch(touch);
    if (!item) return false;
    tracking_ = true;
    select(item);
    return true;
}

void Menu::onTouchMoved(const Touch& touch) {
    if (!tracking_) return;
    // Sliding off the items clears the highlight but keeps tracking_, so sliding back onto one
    // highlights it again.
    select(itemForTouch(touch));
}

void Menu::onTouchEnded(const Touch& touch) {
    if (!tracking_) return;
    tracking_ = false;
    // The item must still be under the finger: the release may come without a move before it.
    Ptr<MenuItemImage> item = std::move(selectedItem_);
    selectedItem_ = nullptr;
    if (!item) return;
    item->unselected();
    // The item may have been taken out of the menu during the touch, with only selectedItem_
    // keeping it alive; such an item is not activated.
    if (enabled_ && item->parent() == this && itemForTouch(touch) == item.get()) {
        Ptr<Menu> self(this);  // the call-back may take the menu off the stage
        item->activate();
    }
}

void Menu::onTouchCancelled(const Touch& touch) {
    tracking_ = false;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = nullptr;
}

}  // namespace eng
