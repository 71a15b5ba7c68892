// Throwing a victim back before it dies: its 2D body gets mass 1 and the impulse (k, k), with k
// negative when the source of the blow lies to the right of the victim (greater x), and its box
// collider is widened so that the falling body keeps clear of narrow gaps.
#pragma once

namespace eng {
class BoxCollider2D;
class GameObject;
class Rigidbody2D;
}  // namespace eng

namespace knockback {

// Applies the knock-back to `body` and `box` (either may be none) from a source at `sourceX`;
// `victimX` is the victim's x.
void Apply(eng::Rigidbody2D* body, eng::BoxCollider2D* box, float widen, float k, float sourceX,
           float victimX);

// The same for the body and box collider on the victim's root object.
void Apply(eng::GameObject* victim, float widen, float k, float sourceX);

}  // namespace knockback
