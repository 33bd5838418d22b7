#pragma once
// Tweens: a value moved from `from` to `to` over `duration` seconds after `delay`. A tween runs while
// it is enabled (as content places it, or after play); a Once tween that reaches its end disables
// itself and calls onFinished. Driven by the game clock, or by unscaled time with ignoreTimeScale.
// The delay counts from play(); a tween enabled without play() (as content places it) counts from the
// frame it was enabled in.

#include "platform/ui/ui_event.h"
#include "platform/ui/widget.h"

namespace gw {

class Tweener : public Behaviour {
public:
    enum class Style { Once, Loop, PingPong };
    enum class Method { Linear, EaseIn, EaseOut, EaseInOut };

    float duration = 1;
    float delay = 0;
    Style style = Style::Once;
    Method method = Method::Linear;
    bool ignoreTimeScale = false;

    UIEvent<> onFinished;

    void visit(FieldVisitor& v) override;
    void update() override;

    // Runs toward the end (forward) or the start; the delay counts from this call.
    void play(bool forward = true);
    void playForward() { play(true); }
    void playReverse() { play(false); }
    // Back to the start (or the end, when the last play was reverse) without running.
    void resetToBeginning();
    // Flips the direction of a running tween, or plays the other way.
    void toggle();
    // Applies the value at a time fraction 0..1 (eased by `method`).
    void sample(float factor);

    // Time fraction 0..1 of the timeline.
    float tweenFactor() const { return factor_; }
    void setTweenFactor(float f);
    bool forward() const { return direction_ > 0; }
    bool isPlaying() const { return isActiveAndEnabled(); }

protected:
    virtual void apply(float eased) = 0;
    double now() const;

private:
    float factor_ = 0;
    float direction_ = 1;
    double startTime_ = 0;
    bool scheduled_ = false;  // startTime_ set for this run
};

class TweenPosition : public Tweener {
public:
    Vec3 from{0}, to{0};
    bool worldSpace = false;
    void visit(FieldVisitor& v) override;
    static TweenPosition* begin(GameObject& go, float duration, const Vec3& to);

protected:
    void apply(float t) override;
};

// The alpha of the widget on this object (its children follow through the inherited alpha).
class TweenAlpha : public Tweener {
public:
    float from = 1, to = 1;
    void visit(FieldVisitor& v) override;
    float value() const;
    static TweenAlpha* begin(GameObject& go, float duration, float alpha);

protected:
    void apply(float t) override;
};

class TweenScale : public Tweener {
public:
    Vec3 from{1}, to{1};
    void visit(FieldVisitor& v) override;
    static TweenScale* begin(GameObject& go, float duration, const Vec3& to);

protected:
    void apply(float t) override;
};

class TweenColor : public Tweener {
public:
    Color from = Color::white(), to = Color::white();
    void visit(FieldVisitor& v) override;

protected:
    void apply(float t) override;
};

class TweenRotation : public Tweener {
public:
    Vec3 from{0}, to{0};  // local Euler degrees, interpolated per axis
    void visit(FieldVisitor& v) override;

protected:
    void apply(float t) override;
};

}  // namespace gw
