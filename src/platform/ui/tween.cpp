/*
 * Runs a 0..1 factor over time and lets each kind of tween turn it into a position, alpha, scale,
 * colour or rotation. play() sets the direction and start time and enables the component; update()
 * advances factor_, handles the ends according to style and calls sample(), which eases the factor
 * and passes it to apply(). The static begin() methods start a tween from the object's present
 * value.
 */
#include "platform/ui/tween.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/time.h"

namespace gw {

// ---- timeline -------------------------------------------------------------------------------------

void Tweener::visit(FieldVisitor& v) {
    v("duration", duration);
    v("delay", delay);
    v("style", style);
    v("method", method);
    v("ignoreTimeScale", ignoreTimeScale);
    v("onFinished", onFinished.delegates);
}

double Tweener::now() const { return ignoreTimeScale ? Time::unscaledTime() : Time::timeAsDouble(); }

// Goes on from the present factor_: a tween turned round at 0.4 runs back from there. Call
// setTweenFactor() first to start elsewhere.
void Tweener::play(bool fwd) {
    direction_ = fwd ? 1.f : -1.f;
    startTime_ = now() + std::max(0.f, delay);
    scheduled_ = true;
    setEnabled(true);
}

// The beginning depends on the direction: it is 1 for a tween running backward.
void Tweener::resetToBeginning() {
    factor_ = direction_ > 0 ? 0.f : 1.f;
    scheduled_ = false;
    sample(factor_);
}

// A running tween turns round in place with no new delay; a stopped one starts through play(),
// delay included.
void Tweener::toggle() {
    if (isActiveAndEnabled()) direction_ = -direction_;
    else play(!forward());
}

void Tweener::setTweenFactor(float f) {
    factor_ = clamp01(f);
    sample(factor_);
}

void Tweener::sample(float f) {
    f = clamp01(f);
    float e = f;
    // At f = 0.5 EaseIn gives about 0.29, EaseOut 0.71 and EaseInOut 0.5; the curves all keep 0
    // and 1 in place.
    switch (method) {
        case Method::Linear: break;
        case Method::EaseIn: e = 1 - std::cos(f * kPi * 0.5f); break;
        case Method::EaseOut: e = std::sin(f * kPi * 0.5f); break;
        case Method::EaseInOut: e = 0.5f - 0.5f * std::cos(f * kPi); break;
    }
    apply(e);
}

void Tweener::update() {
    double t = now();
    double dt = ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
    if (!scheduled_) {
        // Counted from the frame it was enabled in (the previous frame's time).
        startTime_ = t - dt + std::max(0.f, delay);
        scheduled_ = true;
    }
    if (t < startTime_) return;
    // Only time after the start counts: with dt 0.1 and a delay that ended 0.04 ago, the step is
    // 0.04.
    double step = std::min(dt, t - startTime_);
    if (duration > 0) factor_ += static_cast<float>(direction_ * step / duration);
    else factor_ = direction_ > 0 ? 1.f : 0.f;

    if (style == Style::Loop) {
        // 1.3 wraps to 0.3, and -0.2 to 0.8 when running backward.
        if (factor_ > 1) factor_ -= std::floor(factor_);
        else if (factor_ < 0) factor_ -= std::floor(factor_);
    } else if (style == Style::PingPong) {
        // 1.2 folds back to 0.8 and the direction turns. The clamp below catches very long steps:
        // 2.5 folds to -0.5, then becomes 0.
        if (factor_ > 1) {
            factor_ = 2 - factor_;
            direction_ = -1;
        } else if (factor_ < 0) {
            factor_ = -factor_;
            direction_ = 1;
        }
        factor_ = clamp01(factor_);
    }
    // A hair's breadth from the end counts as the end, so summed frame steps cannot leave a tween
    // one frame short of finishing.
    constexpr float kEnd = 1e-5f;
    bool done = style == Style::Once && (direction_ > 0 ? factor_ >= 1 - kEnd : factor_ <= kEnd);
    if (done) factor_ = direction_ > 0 ? 1.f : 0.f;
    sample(factor_);
    if (done) {
        // Stop before calling out: a handler may call play() on this tween, and disabling
        // afterwards would cancel that.
        scheduled_ = false;
        setEnabled(false);
        onFinished();
    }
}

// ---- kinds ----------------------------------------------------------------------------------------

void TweenPosition::visit(FieldVisitor& v) {
    Tweener::visit(v);
    v("from", from);
    v("to", to);
    v("worldSpace", worldSpace);
}

void TweenPosition::apply(float t) {
    Vec3 p = from + (to - from) * t;
    if (worldSpace) transform().setPosition(p);
    else transform().setLocalPosition(p);
}

// Reuses a tween already on the object, which keeps its delay, style and method. from must be set
// before factor 0 is sampled, so that the object stays in place; play() alone would go on from the
// old factor.
TweenPosition* TweenPosition::begin(GameObject& go, float dur, const Vec3& to) {
    auto* tw = go.getComponent<TweenPosition>();
    if (!tw) tw = go.addComponent<TweenPosition>();
    tw->from = go.transform().localPosition();
    tw->to = to;
    // from holds a local position, and a reused tween may have been set to world space.
    tw->worldSpace = false;
    tw->duration = dur;
    tw->setTweenFactor(0);
    tw->play(true);
    return tw;
}

void TweenAlpha::visit(FieldVisitor& v) {
    Tweener::visit(v);
    v("from", from);
    v("to", to);
}

float TweenAlpha::value() const {
    auto* w = getComponent<Widget>();
    // Without a widget the value reads as 1, and apply() does nothing.
    return w ? w->alpha() : 1.f;
}

void TweenAlpha::apply(float t) {
    if (auto* w = getComponent<Widget>()) w->setAlpha(from + (to - from) * t);
}

TweenAlpha* TweenAlpha::begin(GameObject& go, float dur, float alpha) {
    auto* tw = go.getComponent<TweenAlpha>();
    if (!tw) tw = go.addComponent<TweenAlpha>();
    tw->from = tw->value();
    tw->to = alpha;
    tw->duration = dur;
    tw->setTweenFactor(0);
    tw->play(true);
    return tw;
}

void TweenScale::visit(FieldVisitor& v) {
    Tweener::visit(v);
    v("from", from);
    v("to", to);
}

void TweenScale::apply(float t) { transform().setLocalScale(from + (to - from) * t); }

TweenScale* TweenScale::begin(GameObject& go, float dur, const Vec3& to) {
    auto* tw = go.getComponent<TweenScale>();
    if (!tw) tw = go.addComponent<TweenScale>();
    tw->from = go.transform().localScale();
    tw->to = to;
    tw->duration = dur;
    tw->setTweenFactor(0);
    tw->play(true);
    return tw;
}

void TweenColor::visit(FieldVisitor& v) {
    Tweener::visit(v);
    v("from", from);
    v("to", to);
}

void TweenColor::apply(float t) {
    if (auto* w = getComponent<Widget>()) w->color = lerp(from, to, t);
}

void TweenRotation::visit(FieldVisitor& v) {
    Tweener::visit(v);
    v("from", from);
    v("to", to);
}

// Angles are blended as plain numbers, so 0 to 350 turns the long way and 0 to 720 makes two
// turns.
void TweenRotation::apply(float t) { transform().setLocalEulerAngles(from + (to - from) * t); }

GW_REGISTER_COMPONENT(TweenPosition);
GW_REGISTER_COMPONENT(TweenAlpha);
GW_REGISTER_COMPONENT(TweenScale);
GW_REGISTER_COMPONENT(TweenColor);
GW_REGISTER_COMPONENT(TweenRotation);

}  // namespace gw
