/*
 * Builds the tweens that move, scale and turn transforms or drive a value through a getter and a
 * setter. Each public builder picks a concrete tween class, and Launch gives it a duration and a
 * target before handing it to the TweenModule; the GameObject overloads first turn the object into
 * its Transform. Later, Begin reads the start value and works out the end, and ApplyProgress
 * blends between the two and writes the result back. Begin has to come first, because the blends
 * use the state it stores. Relative ends are also settled there, so a SetRelative chained after
 * the builder still counts.
 */
#include "engine/tween/TweenBuilders.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenModule.h"

namespace eng {

namespace {

// Interpolation that lands exactly on `b` at the end.
inline float Mix(float a, float b, float t) {
    // Adding the rounded difference can miss the target: from 1e8 to 1 in floats, b - a rounds to
    // -1e8 and the sum gives 0. t is not clamped, so an ease that overshoots passes the end: 0 to
    // 10 at t = 1.1 gives 11.
    return t == 1.0f ? b : a + (b - a) * t;
}
inline Vec2 Mix(Vec2 a, Vec2 b, float t) {
    return {Mix(a.x, b.x, t), Mix(a.y, b.y, t)};
}
inline Vec3 Mix(Vec3 a, Vec3 b, float t) {
    return {Mix(a.x, b.x, t), Mix(a.y, b.y, t), Mix(a.z, b.z, t)};
}
// Alpha is blended like the other channels, and no channel is clamped to a colour range.
inline Color Mix(Color a, Color b, float t) {
    return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), Mix(a.a, b.a, t)};
}
// The Offset overloads let ValueTween resolve a relative end in the same way for each value type
// it is used with.
inline float Offset(float a, float b) {
    return a + b;
}
inline Vec2 Offset(Vec2 a, Vec2 b) {
    return a + b;
}
inline Vec3 Offset(Vec3 a, Vec3 b) {
    return a + b;
}
inline Color Offset(Color a, Color b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}

// isfinite turns away NaN as well as both infinities, so a bad length ends up as 0 and cannot
// reach the playhead arithmetic. A duration of 0 is accepted without a log.
float CleanDuration(float d, const char* builder) {
    if (std::isfinite(d) && d >= 0) return d;
    Log::Error(std::string(builder) + ": bad duration " + std::to_string(d) + ", using 0");
    return 0;
}

// Gives a typed tween its duration and target and hands it to the module.
template <class T>
std::shared_ptr<T> Launch(std::shared_ptr<T> t, Object* target, float duration, const char* builder) {
    // Target and duration must be in place before the module receives the tween.
    t->Setup(target, CleanDuration(duration, builder));
    TweenModule::Launch(t);
    return t;
}

// Base of the typed tweens below: exposes the protected setup to the builders.
class TypedTween : public Tween {
public:
    // BindTarget and duration_ are protected in Tween, so the free function Launch reaches them
    // through this public method.
    void Setup(Object* target, float duration) {
        BindTarget(target);
        duration_ = duration;
    }
};

// Spherical interpolation between two fixed rotations, with the angle worked out once so each
// step costs one sine and one cosine.
class SlerpPath {
public:
    // Expects unit quaternions, since their dot product is used as the cosine of the angle between
    // them.
    void Set(Quat from, Quat to) {
        a_ = from;
        b_ = to;
        float d = Quat::Dot(a_, b_);
        // q and -q are the same rotation, but a negative dot means the path would take the long
        // way round. With a dot of -0.8 the angle would be about 143 degrees; negating b_ makes it
        // about 37.
        if (d < 0) {
            b_ = {-b_.x, -b_.y, -b_.z, -b_.w};
            d = -d;
        }
        // Above this limit theta_ is under about 1.8 degrees (a turn of about 3.6), and dividing
        // by its tiny sine would lose precision or divide by zero. At then blends linearly
        // instead.
        nearlySame_ = d > 0.9995f;
        // Rounding can push the dot of two equal rotations just above 1, where acos returns NaN.
        theta_ = std::acos(std::min(d, 1.0f));
        cotTheta_ = nearlySame_ ? 0.0f : d / std::sin(theta_);
        invSinTheta_ = nearlySame_ ? 0.0f : 1.0f / std::sin(theta_);
        // Keeps the quaternion as it was passed in, not the possibly negated b_, so the last step
        // returns exactly what was asked for.
        end_ = to;
    }
    Quat At(float t) const {
        if (t == 1.0f) return end_;
        if (nearlySame_) {
            Quat q{a_.x + (b_.x - a_.x) * t, a_.y + (b_.y - a_.y) * t, a_.z + (b_.z - a_.z) * t,
                   a_.w + (b_.w - a_.w) * t};
            // A straight blend of two unit quaternions is shorter than 1, so it has to be brought
            // back to unit length.
            return q.Normalized();
        }
        // sin((1-t)θ)/sinθ = cos(tθ) - cotθ·sin(tθ);  sin(tθ)/sinθ
        const float s = std::sin(t * theta_), c = std::cos(t * theta_);
        // At t = 0 the weights are 1 and 0. With theta_ at 60 degrees and t = 0.5, s is 0.5 and c
        // is 0.866, so both weights come to about 0.577.
        const float wa = c - cotTheta_ * s, wb = s * invSinTheta_;
        return {a_.x * wa + b_.x * wb, a_.y * wa + b_.y * wb, a_.z * wa + b_.z * wb, a_.w * wa + b_.w * wb};
    }

private:
    Quat a_, b_, end_;
    float theta_ = 0, cotTheta_ = 0, invSinTheta_ = 0;
    bool nearlySame_ = true;
};

enum class Channel : uint8_t { Position, LocalPosition, LocalScale };
// Bits of an axis mask; kXYZ is the three of them together.
constexpr uint8_t kX = 1, kY = 2, kZ = 4, kXYZ = 7;

// Position or scale of a transform, on some or all axes. Axes not tweened keep whatever
// value they have at each step, so an x tween and a y tween can run side by side.
class VectorTween final : public TypedTween {
public:
    // The transform is held by reference and not owned. MakeVector binds the tween to its
    // GameObject, which is what stops the tween when that object goes away.
    VectorTween(Transform& tf, Channel ch, Vec3 to, uint8_t axes)
        : tf_(tf), channel_(ch), axes_(axes), to_(to) {}

protected:
    void Begin() override {
        // Reads all three axes even for a single-axis tween; the mask in ApplyProgress keeps the
        // unused ones from being written.
        from_ = Read();
        end_ = relative_ ? from_ + to_ : to_;
    }
    void ApplyProgress(float e, float) override {
        // With all axes tweened each component is overwritten below, so the read is skipped.
        // Otherwise the current value is needed: using from_ would pull the other axes back to
        // where they were when this tween began.
        Vec3 v = axes_ == kXYZ ? Vec3{} : Read();
        if (axes_ & kX) v.x = Mix(from_.x, end_.x, e);
        if (axes_ & kY) v.y = Mix(from_.y, end_.y, e);
        if (axes_ & kZ) v.z = Mix(from_.z, end_.z, e);
        switch (channel_) {
            case Channel::Position:
                tf_.SetPosition(v);
                break;
            case Channel::LocalPosition:
                tf_.SetLocalPosition(v);
                break;
            case Channel::LocalScale:
                tf_.SetLocalScale(v);
                break;
        }
    }

private:
    // Has to read the same property that ApplyProgress writes, or the tween would start from an
    // unrelated value.
    Vec3 Read() const {
        switch (channel_) {
            case Channel::Position:
                return tf_.position();
            case Channel::LocalPosition:
                return tf_.localPosition();
            case Channel::LocalScale:
                return tf_.localScale();
        }
        return {};
    }
    Transform& tf_;
    Channel channel_;
    uint8_t axes_;
    Vec3 to_, from_, end_;
};

class JumpTween final : public TypedTween {
public:
    // DOJump passes a jump count of at least 1.
    JumpTween(Transform& tf, Vec3 to, float power, int jumps)
        : tf_(tf), to_(to), power_(power), jumps_(jumps) {}

protected:
    void Begin() override {
        from_ = tf_.position();
        end_ = relative_ ? from_ + to_ : to_;
    }
    void ApplyProgress(float e, float u) override {
        Vec3 p = Mix(from_, end_, e);
        if (u > 0.0f && u < 1.0f) {
            // One parabola per hop, peaking at `power_` halfway through it.
            float f = u * static_cast<float>(jumps_);
            // Keeps the fraction within the current hop. With 2 jumps, u = 0.25 gives f = 0.5 and
            // a height of power_ * 4 * 0.5 * 0.5, the full power_; u = 0.5 gives f = 0, back on
            // the path; u = 0.75 peaks again.
            f -= std::floor(f);
            p.y += power_ * 4.0f * f * (1.0f - f);
        }
        tf_.SetPosition(p);
    }

private:
    Transform& tf_;
    Vec3 to_, from_, end_;
    float power_;
    int jumps_;
};

class EulerTween final : public TypedTween {
public:
    EulerTween(Transform& tf, bool local, Vec3 euler, RotateMode mode)
        : tf_(tf), localSpace_(local), mode_(mode), euler_(euler) {}

protected:
    // Picks one of three ways to turn, which ApplyProgress tests in the same order: shortest path,
    // z only, then all three angles.
    void Begin() override {
        const Quat from = localSpace_ ? tf_.localRotation() : tf_.rotation();
        // The angles come from a quaternion, which cannot hold whole turns: a transform already
        // turned by 720 degrees starts again from about 0.
        fromE_ = from.ToEuler();
        endE_ = relative_ ? fromE_ + euler_ : euler_;
        // A relative turn stays out of the quaternion path, which would fold +270 degrees into 90
        // the other way.
        shortest_ = mode_ == RotateMode::Fast && !relative_;
        if (shortest_) path_.Set(from, Quat::Euler(euler_));
        // Turning about z alone (the usual 2D case): only the roll changes from step to step.
        zOnly_ = fromE_.x == endE_.x && fromE_.y == endE_.y;
        // The fixed x and y part is built once and multiplied by a z rotation at each step. This
        // relies on Quat::Euler applying z innermost, so a change of axis order there has to be
        // matched here.
        if (zOnly_) yx_ = Quat::Euler(fromE_.x, fromE_.y, 0);
    }
    void ApplyProgress(float e, float) override {
        Quat q;
        if (shortest_) {
            q = path_.At(e);
        } else if (zOnly_) {
            // Quaternions take half the angle, hence the 0.5: a roll of 90 degrees gives h of
            // about 0.785 and a sine and cosine of about 0.707.
            const float h = Mix(fromE_.z, endE_.z, e) * (kDeg2Rad * 0.5f);
            q = yx_ * Quat{0, 0, std::sin(h), std::cos(h)};
        } else {
            // Each angle is blended on its own, so a difference above 360 degrees plays as full
            // turns.
            q = Quat::Euler(Mix(fromE_, endE_, e));
        }
        if (localSpace_)
            tf_.SetLocalRotation(q);
        else
            tf_.SetRotation(q);
    }

private:
    Transform& tf_;
    bool localSpace_;
    RotateMode mode_;
    bool shortest_ = false, zOnly_ = false;
    Vec3 euler_, fromE_, endE_;
    Quat yx_;
    SlerpPath path_;
};

class QuatTween final : public TypedTween {
public:
    // Normalized because SlerpPath needs unit length and a caller's quaternion may not have it.
    QuatTween(Transform& tf, bool local, Quat to) : tf_(tf), localSpace_(local), to_(to.Normalized()) {}

protected:
    void Begin() override {
        const Quat from = localSpace_ ? tf_.localRotation() : tf_.rotation();
        // The offset multiplies on the right of the start rotation; swapping the order would
        // generally give a different end. Unlike a relative EulerTween, this still takes the
        // shorter arc, so an offset of 270 degrees plays as 90 the other way.
        path_.Set(from, relative_ ? from * to_ : to_);
    }
    void ApplyProgress(float e, float) override {
        const Quat q = path_.At(e);
        if (localSpace_)
            tf_.SetLocalRotation(q);
        else
            tf_.SetRotation(q);
    }

private:
    Transform& tf_;
    bool localSpace_;
    Quat to_;
    SlerpPath path_;
};

template <class T>
class ValueTween final : public TypedTween {
public:
    // Either function may be empty: MakeValue logs that but still builds the tween.
    ValueTween(std::function<T()> get, std::function<void(T)> set, T to)
        : get_(std::move(get)), set_(std::move(set)), to_(to) {}

protected:
    void Begin() override {
        // Without a getter the start is a default T. Calling an empty std::function would throw.
        from_ = get_ ? get_() : T{};
        end_ = relative_ ? Offset(from_, to_) : to_;
    }
    void ApplyProgress(float e, float) override {
        // Without a setter nothing is written, yet the tween still runs its course.
        if (set_) set_(Mix(from_, end_, e));
    }

private:
    std::function<T()> get_;
    std::function<void(T)> set_;
    T to_{}, from_{}, end_{};
};

TweenPtr MakeVector(Transform& tf, Channel ch, Vec3 to, uint8_t axes, float d, const char* builder) {
    return Launch(std::make_shared<VectorTween>(tf, ch, to, axes), tf.gameObject(), d, builder);
}

// Checks for null before touching the object. `build` is called before this returns, so the
// builders' lambdas can capture their parameters by reference.
template <class F>
TweenPtr OnObject(GameObject* g, const char* builder, F&& build) {
    if (!g) return detail::InertTween(builder);
    return build(g->transform());
}

template <class T>
TweenPtr MakeValue(Object* target, std::function<T()> get, std::function<void(T)> set, T to, float d,
                   const char* builder) {
    // Must be tested before the moves below, which leave both functions in an unspecified state.
    if (!get || !set) Log::Error(std::string(builder) + ": missing getter or setter");
    return Launch(std::make_shared<ValueTween<T>>(std::move(get), std::move(set), to), target, d, builder);
}

}  // namespace

// The tween is never handed to the module, so nothing advances it. It is still a real shared
// object, so chained setters and the conversion to TweenPtr work on it.
TweenPtr detail::InertTween(const char* builder) {
    Log::Error(std::string(builder) + ": no target");
    auto t = std::make_shared<TypedTween>();
    t->Drop();
    return t;
}

// ---- position ----
TweenPtr DOMove(Transform& t, Vec3 to, float d) {
    return MakeVector(t, Channel::Position, to, kXYZ, d, "DOMove");
}
TweenPtr DOMove(GameObject* g, Vec3 to, float d) {
    return OnObject(g, "DOMove", [&](Transform& t) { return DOMove(t, to, d); });
}
TweenPtr DOMoveX(Transform& t, float to, float d) {
    // The zeros for y and z are placeholders: the kX mask keeps them from being applied, also when
    // the tween is relative.
    return MakeVector(t, Channel::Position, {to, 0, 0}, kX, d, "DOMoveX");
}
TweenPtr DOMoveX(GameObject* g, float to, float d) {
    return OnObject(g, "DOMoveX", [&](Transform& t) { return DOMoveX(t, to, d); });
}
TweenPtr DOMoveY(Transform& t, float to, float d) {
    return MakeVector(t, Channel::Position, {0, to, 0}, kY, d, "DOMoveY");
}
TweenPtr DOMoveY(GameObject* g, float to, float d) {
    return OnObject(g, "DOMoveY", [&](Transform& t) { return DOMoveY(t, to, d); });
}
TweenPtr DOLocalMove(Transform& t, Vec3 to, float d) {
    return MakeVector(t, Channel::LocalPosition, to, kXYZ, d, "DOLocalMove");
}
TweenPtr DOLocalMove(GameObject* g, Vec3 to, float d) {
    return OnObject(g, "DOLocalMove", [&](Transform& t) { return DOLocalMove(t, to, d); });
}
TweenPtr DOLocalMoveX(Transform& t, float to, float d) {
    return MakeVector(t, Channel::LocalPosition, {to, 0, 0}, kX, d, "DOLocalMoveX");
}
TweenPtr DOLocalMoveX(GameObject* g, float to, float d) {
    return OnObject(g, "DOLocalMoveX", [&](Transform& t) { return DOLocalMoveX(t, to, d); });
}
TweenPtr DOLocalMoveY(Transform& t, float to, float d) {
    return MakeVector(t, Channel::LocalPosition, {0, to, 0}, kY, d, "DOLocalMoveY");
}
TweenPtr DOLocalMoveY(GameObject* g, float to, float d) {
    return OnObject(g, "DOLocalMoveY", [&](Transform& t) { return DOLocalMoveY(t, to, d); });
}

TweenPtr DOJump(Transform& t, Vec3 to, float jumpPower, int numJumps, float d) {
    // The count is raised to 1 below; with 0, f would stay 0 at each step and the path would have
    // no hop.
    if (numJumps < 1) Log::Error("DOJump: " + std::to_string(numJumps) + " jumps, using 1");
    return Launch(std::make_shared<JumpTween>(t, to, jumpPower, std::max(1, numJumps)), t.gameObject(), d,
                  "DOJump");
}
TweenPtr DOJump(GameObject* g, Vec3 to, float jumpPower, int numJumps, float d) {
    return OnObject(g, "DOJump", [&](Transform& t) { return DOJump(t, to, jumpPower, numJumps, d); });
}

// ---- scale ----
TweenPtr DOScale(Transform& t, Vec3 to, float d) {
    return MakeVector(t, Channel::LocalScale, to, kXYZ, d, "DOScale");
}
TweenPtr DOScale(GameObject* g, Vec3 to, float d) {
    return OnObject(g, "DOScale", [&](Transform& t) { return DOScale(t, to, d); });
}
// Sets all three axes to the same factor, z included.
TweenPtr DOScale(Transform& t, float to, float d) {
    return MakeVector(t, Channel::LocalScale, {to, to, to}, kXYZ, d, "DOScale");
}
TweenPtr DOScale(GameObject* g, float to, float d) {
    return OnObject(g, "DOScale", [&](Transform& t) { return DOScale(t, to, d); });
}
TweenPtr DOScaleX(Transform& t, float to, float d) {
    return MakeVector(t, Channel::LocalScale, {to, 0, 0}, kX, d, "DOScaleX");
}
TweenPtr DOScaleX(GameObject* g, float to, float d) {
    return OnObject(g, "DOScaleX", [&](Transform& t) { return DOScaleX(t, to, d); });
}
TweenPtr DOScaleY(Transform& t, float to, float d) {
    return MakeVector(t, Channel::LocalScale, {0, to, 0}, kY, d, "DOScaleY");
}
TweenPtr DOScaleY(GameObject* g, float to, float d) {
    return OnObject(g, "DOScaleY", [&](Transform& t) { return DOScaleY(t, to, d); });
}

// ---- rotation ----
TweenPtr DORotate(Transform& t, Vec3 euler, float d, RotateMode mode) {
    // The `false` selects world space; DOLocalRotate passes true to the same class.
    return Launch(std::make_shared<EulerTween>(t, false, euler, mode), t.gameObject(), d, "DORotate");
}
TweenPtr DORotate(GameObject* g, Vec3 euler, float d, RotateMode mode) {
    return OnObject(g, "DORotate", [&](Transform& t) { return DORotate(t, euler, d, mode); });
}
TweenPtr DOLocalRotate(Transform& t, Vec3 euler, float d, RotateMode mode) {
    return Launch(std::make_shared<EulerTween>(t, true, euler, mode), t.gameObject(), d, "DOLocalRotate");
}
TweenPtr DOLocalRotate(GameObject* g, Vec3 euler, float d, RotateMode mode) {
    return OnObject(g, "DOLocalRotate", [&](Transform& t) { return DOLocalRotate(t, euler, d, mode); });
}
// There is no RotateMode here: the path is the shorter arc, so a full turn cannot be expressed.
TweenPtr DORotateQuaternion(Transform& t, Quat to, float d) {
    return Launch(std::make_shared<QuatTween>(t, false, to), t.gameObject(), d, "DORotateQuaternion");
}
TweenPtr DORotateQuaternion(GameObject* g, Quat to, float d) {
    return OnObject(g, "DORotateQuaternion", [&](Transform& t) { return DORotateQuaternion(t, to, d); });
}
TweenPtr DOLocalRotateQuaternion(Transform& t, Quat to, float d) {
    return Launch(std::make_shared<QuatTween>(t, true, to), t.gameObject(), d, "DOLocalRotateQuaternion");
}
TweenPtr DOLocalRotateQuaternion(GameObject* g, Quat to, float d) {
    return OnObject(g, "DOLocalRotateQuaternion",
                    [&](Transform& t) { return DOLocalRotateQuaternion(t, to, d); });
}

// ---- values ----
TweenPtr TweenFloat(Object* target, std::function<float()> get, std::function<void(float)> set, float to,
                    float d) {
    // The value builders do not go through OnObject, so a null target still launches a live tween.
    return MakeValue<float>(target, std::move(get), std::move(set), to, d, "TweenFloat");
}
TweenPtr TweenVec2(Object* target, std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to,
                   float d) {
    return MakeValue<Vec2>(target, std::move(get), std::move(set), to, d, "TweenVec2");
}
TweenPtr TweenVec3(Object* target, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to,
                   float d) {
    return MakeValue<Vec3>(target, std::move(get), std::move(set), to, d, "TweenVec3");
}
// The alpha of `to` counts as well: a target colour with alpha 0 also fades the value out.
TweenPtr TweenColor(Object* target, std::function<Color()> get, std::function<void(Color)> set, Color to,
                    float d) {
    return MakeValue<Color>(target, std::move(get), std::move(set), to, d, "TweenColor");
}

}  // namespace eng
