// The steps every action shares: start and stop, an instant action's single update(1) and an interval
// action's elapsed-time clock. The timing contract they keep is in Action.h. ActionInterval::step()
// counts elapsed time in double and passes exactly t = 1 once isDone() (within kTimeEpsilon), so the
// last step lands on the end value, never one rounding short of it. An action without a reverse asserts
// in reverse() (a programmer's mistake) and returns null where assertions are off.
#include "engine/actions/Action.h"

#include <algorithm>
#include <cassert>

namespace stage {

void Action::startWithTarget(Node* target) {
    target_ = target;
    originalTarget_ = target;
}

void Action::stop() { target_ = nullptr; }

RefPtr<FiniteTimeAction> FiniteTimeAction::reverse() const {
    assert(false && "this action has no reverse");
    return nullptr;
}

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float /*dt*/) {
    done_ = true;
    update(1.0f);
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0.0;
}

void ActionInterval::step(float dt) {
    elapsed_ += dt;
    float t = isDone() ? 1.0f : static_cast<float>(std::clamp(elapsed_ / duration_, 0.0, 1.0));
    update(t);
}

bool ActionInterval::isDone() const { return elapsed_ + kTimeEpsilon >= duration_; }

}  // namespace stage
