// Builders: tweens of transforms and of any value reachable through a getter and a setter.
// Every builder returns a playing tween (see Tween.h for its life, targets and kill rules).
//
//   eng::DOMove(transform(), {2, 0, 0}, 0.5f)->SetEase(eng::Ease::OutSine).OnComplete([this] { Arrive(); });
//   eng::DOScale(badge, 0.8f, 1.0f)->SetLoops(-1, eng::LoopType::Yoyo);
//   eng::DOFade(*image, 0.0f, 0.5f);   // any type with alpha()/SetAlpha or color()/SetColor
//
// Transform builders take the transform (the tween then belongs to its GameObject) or the
// GameObject. "Move" and "Rotate" work in world space, "LocalMove" and "LocalRotate" in the
// parent's space; scale is always local. A missing target (nullptr) logs an error and gives a
// tween that is already dead, so chained setters stay safe.
#pragma once

#include <concepts>
#include <functional>

#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"

namespace eng {

class GameObject;
class Transform;

// Fast: the shortest way to the end rotation (quaternion interpolation).
// FastBeyond360: the Euler angles are interpolated as given, so 0 to 720 turns twice.
ENG_ENUM(RotateMode, Fast, FastBeyond360)

// ---- transform tweens ----
TweenPtr DOMove(Transform& target, Vec3 to, float duration);
TweenPtr DOMove(GameObject* target, Vec3 to, float duration);
TweenPtr DOMoveX(Transform& target, float to, float duration);
TweenPtr DOMoveX(GameObject* target, float to, float duration);
TweenPtr DOMoveY(Transform& target, float to, float duration);
TweenPtr DOMoveY(GameObject* target, float to, float duration);
TweenPtr DOLocalMove(Transform& target, Vec3 to, float duration);
TweenPtr DOLocalMove(GameObject* target, Vec3 to, float duration);
TweenPtr DOLocalMoveX(Transform& target, float to, float duration);
TweenPtr DOLocalMoveX(GameObject* target, float to, float duration);
TweenPtr DOLocalMoveY(Transform& target, float to, float duration);
TweenPtr DOLocalMoveY(GameObject* target, float to, float duration);

// Moves to `to` (world space) in `numJumps` hops that rise `jumpPower` above the straight path.
// The ease shapes the progress along the path; the hops follow linear time.
TweenPtr DOJump(Transform& target, Vec3 to, float jumpPower, int numJumps, float duration);
TweenPtr DOJump(GameObject* target, Vec3 to, float jumpPower, int numJumps, float duration);

TweenPtr DOScale(Transform& target, Vec3 to, float duration);
TweenPtr DOScale(GameObject* target, Vec3 to, float duration);
TweenPtr DOScale(Transform& target, float to, float duration);
TweenPtr DOScale(GameObject* target, float to, float duration);
TweenPtr DOScaleX(Transform& target, float to, float duration);
TweenPtr DOScaleX(GameObject* target, float to, float duration);
TweenPtr DOScaleY(Transform& target, float to, float duration);
TweenPtr DOScaleY(GameObject* target, float to, float duration);

// Euler angles in degrees (see Math.h for the axis order). With SetRelative the angles are
// added to the start angles and always turn the full amount.
TweenPtr DORotate(Transform& target, Vec3 euler, float duration, RotateMode mode = RotateMode::Fast);
TweenPtr DORotate(GameObject* target, Vec3 euler, float duration, RotateMode mode = RotateMode::Fast);
TweenPtr DOLocalRotate(Transform& target, Vec3 euler, float duration, RotateMode mode = RotateMode::Fast);
TweenPtr DOLocalRotate(GameObject* target, Vec3 euler, float duration, RotateMode mode = RotateMode::Fast);
// Spherical interpolation to `to`.
TweenPtr DORotateQuaternion(Transform& target, Quat to, float duration);
TweenPtr DORotateQuaternion(GameObject* target, Quat to, float duration);
TweenPtr DOLocalRotateQuaternion(Transform& target, Quat to, float duration);
TweenPtr DOLocalRotateQuaternion(GameObject* target, Quat to, float duration);

// ---- any value ----
// The tween belongs to `target`, which the getter and setter may touch: they are never called
// once it is destroyed. With a null target the tween belongs to nothing and plays until done.
TweenPtr TweenFloat(Object* target, std::function<float()> get, std::function<void(float)> set, float to,
                    float duration);
TweenPtr TweenVec2(Object* target, std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to,
                   float duration);
TweenPtr TweenVec3(Object* target, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to,
                   float duration);
TweenPtr TweenColor(Object* target, std::function<Color()> get, std::function<void(Color)> set, Color to,
                    float duration);
inline TweenPtr TweenFloat(Object& target, std::function<float()> get, std::function<void(float)> set,
                           float to, float duration) {
    return TweenFloat(&target, std::move(get), std::move(set), to, duration);
}
inline TweenPtr TweenVec2(Object& target, std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to,
                          float duration) {
    return TweenVec2(&target, std::move(get), std::move(set), to, duration);
}
inline TweenPtr TweenVec3(Object& target, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to,
                          float duration) {
    return TweenVec3(&target, std::move(get), std::move(set), to, duration);
}
inline TweenPtr TweenColor(Object& target, std::function<Color()> get, std::function<void(Color)> set,
                           Color to, float duration) {
    return TweenColor(&target, std::move(get), std::move(set), to, duration);
}

// ---- colour, fade and fill, for any engine-owned type with these members ----
namespace detail {
// Logs "<builder>: no target" and returns a tween that is already dead.
TweenPtr InertTween(const char* builder);

template <class T>
concept HasAlpha = requires(T& t, float a) {
    { t.alpha() } -> std::convertible_to<float>;
    t.SetAlpha(a);
};
template <class T>
concept HasColor = requires(T& t, Color c) {
    { t.color() } -> std::convertible_to<Color>;
    t.SetColor(c);
};
template <class T>
concept HasFillAmount = requires(T& t, float f) {
    { t.fillAmount() } -> std::convertible_to<float>;
    t.SetFillAmount(f);
};
}  // namespace detail

// Fades to alpha `to`: through alpha()/SetAlpha(float) when the type has them (groups),
// otherwise through the alpha of color()/SetColor(Color) (images, sprites, labels).
template <class T>
requires(detail::HasAlpha<T> || detail::HasColor<T>) TweenPtr DOFade(T& target, float to, float duration) {
    T* p = &target;
    if constexpr (detail::HasAlpha<T>) {
        return TweenFloat(
            target, [p] { return static_cast<float>(p->alpha()); }, [p](float a) { p->SetAlpha(a); }, to,
            duration);
    } else {
        return TweenFloat(
            target, [p] { return static_cast<Color>(p->color()).a; },
            [p](float a) {
                Color c = p->color();
                c.a = a;
                p->SetColor(c);
            },
            to, duration);
    }
}
template <class T>
requires(detail::HasAlpha<T> || detail::HasColor<T>) TweenPtr DOFade(T* target, float to, float duration) {
    return target ? DOFade(*target, to, duration) : detail::InertTween("DOFade");
}

template <class T>
requires detail::HasColor<T> TweenPtr DOColor(T& target, Color to, float duration) {
    T* p = &target;
    return TweenColor(
        target, [p] { return static_cast<Color>(p->color()); }, [p](Color c) { p->SetColor(c); }, to,
        duration);
}
template <class T>
requires detail::HasColor<T> TweenPtr DOColor(T* target, Color to, float duration) {
    return target ? DOColor(*target, to, duration) : detail::InertTween("DOColor");
}

template <class T>
requires detail::HasFillAmount<T> TweenPtr DOFillAmount(T& target, float to, float duration) {
    T* p = &target;
    return TweenFloat(
        target, [p] { return static_cast<float>(p->fillAmount()); }, [p](float f) { p->SetFillAmount(f); },
        to, duration);
}
template <class T>
requires detail::HasFillAmount<T> TweenPtr DOFillAmount(T* target, float to, float duration) {
    return target ? DOFillAmount(*target, to, duration) : detail::InertTween("DOFillAmount");
}

}  // namespace eng
