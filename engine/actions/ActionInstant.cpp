// The instant actions of ActionInstant.h: each makes its one change in update() and does nothing when
// its target is null (the action was stopped). Only Show, Hide and ToggleVisibility have reverses.
// CallFunc and CallFuncN hold a reference to themselves while their function runs: the function may
// stop the action or drop every other owner of it.
#include "engine/actions/ActionInstant.h"

#include "engine/scene/Node.h"

namespace stage {

RefPtr<Show> Show::create() { return RefPtr<Show>(new Show()); }
void Show::update(float) {
    if (target_) target_->setVisible(true);
}
RefPtr<Action> Show::clone() const { return Show::create(); }
RefPtr<FiniteTimeAction> Show::reverse() const { return Hide::create(); }

RefPtr<Hide> Hide::create() { return RefPtr<Hide>(new Hide()); }
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}
RefPtr<Action> Hide::clone() const { return Hide::create(); }
RefPtr<FiniteTimeAction> Hide::reverse() const { return Show::create(); }

RefPtr<ToggleVisibility> ToggleVisibility::create() { return RefPtr<ToggleVisibility>(new ToggleVisibility()); }
void ToggleVisibility::update(float) {
    if (target_) target_->setVisible(!target_->isVisible());
}
RefPtr<Action> ToggleVisibility::clone() const { return ToggleVisibility::create(); }
RefPtr<FiniteTimeAction> ToggleVisibility::reverse() const { return ToggleVisibility::create(); }

RefPtr<Place> Place::create(Vec2 position) { return RefPtr<Place>(new Place(position)); }
void Place::update(float) {
    if (target_) target_->setPosition(position_);
}
RefPtr<Action> Place::clone() const { return Place::create(position_); }

RefPtr<RemoveSelf> RemoveSelf::create(bool cleanup) { return RefPtr<RemoveSelf>(new RemoveSelf(cleanup)); }
void RemoveSelf::update(float) {
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}
RefPtr<Action> RemoveSelf::clone() const { return RemoveSelf::create(cleanup_); }

RefPtr<CallFunc> CallFunc::create(std::function<void()> function) { return RefPtr<CallFunc>(new CallFunc(std::move(function))); }
void CallFunc::update(float) {
    // Held for the call: the function may stop or drop every owner of this action.
    RefPtr<CallFunc> keepAlive(this);
    if (function_) function_();
}
RefPtr<Action> CallFunc::clone() const { return CallFunc::create(function_); }

RefPtr<CallFuncN> CallFuncN::create(std::function<void(Node*)> function) { return RefPtr<CallFuncN>(new CallFuncN(std::move(function))); }
void CallFuncN::update(float) {
    RefPtr<CallFuncN> keepAlive(this);
    if (function_) function_(target_);
}
RefPtr<Action> CallFuncN::clone() const { return CallFuncN::create(function_); }

}  // namespace stage
