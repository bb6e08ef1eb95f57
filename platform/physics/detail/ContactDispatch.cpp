// Contact and trigger pairs: collected from Bullet's manifolds after each step and delivered
// as enter/stay/exit callbacks. Steady state allocates nothing: the event list, the contact
// copies, the receiver list and the Collision handed to callbacks are reused step to step.
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/detail/PhysicsWorldImpl.h"

#include <algorithm>

namespace sky {

using namespace detail;

namespace {

// Contact points further apart than this do not count as touching (metres). Bullet keeps
// points a little beyond contact; counting those would make enter/exit flicker at rest.
constexpr float kTouchSlop = 1e-3f;

// A registered collider's velocity at a point: its body's, a character controller's own, or
// none. The proxy says which, so no type test is needed.
Vector3 VelocityAt(Collider& c, const Vector3& point) {
    const ColliderProxy* p = PhysicsAccess::Proxy(c);
    if (p && p->body) return p->body->rb->GetPointVelocity(point);
    if (p && p->character) return static_cast<const CharacterController&>(c).velocity();
    return Vector3(0);
}

// Whether the collider a manifold point belongs to depends on the point (a compound body of
// several colliders); otherwise one lookup serves every point of the manifold.
bool PerPointColliders(const btCollisionObject* o) {
    return o->getUserIndex() == kTagBody && static_cast<const BodyProxy*>(o->getUserPointer())->children.size() > 1;
}

constexpr Component::ContactNotice kNotices[2][3] = {
    {Component::kCollisionEnterNotice, Component::kCollisionStayNotice, Component::kCollisionExitNotice},
    {Component::kTriggerEnterNotice, Component::kTriggerStayNotice, Component::kTriggerExitNotice},
};
const char* const kNoticeNames[2][3] = {
    {"OnCollisionEnter", "OnCollisionStay", "OnCollisionExit"},
    {"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"},
};

}  // namespace

PairState* PhysicsWorld::Impl::PairFor(ColliderProxy* c0, ColliderProxy* c1, bool& flip, bool& trigger) {
    if (!c0 || !c1 || c0 == c1 || !CollidersInteract(*c0, *c1)) return nullptr;
    trigger = c0->trigger || c1->trigger;
    if (trigger) {
        bool moving0 = c0->body || c0->character, moving1 = c1->body || c1->character;
        if (!moving0 && !moving1) return nullptr;
    } else {
        bool dyn0 = c0->body && !c0->body->kinematic && !c0->standalone();
        bool dyn1 = c1->body && !c1->body->kinematic && !c1->standalone();
        if (!dyn0 && !dyn1) return nullptr;
    }
    flip = c0->id > c1->id;
    auto [it, fresh] = pairs.try_emplace(PairKey{flip ? c1->id : c0->id, flip ? c0->id : c1->id});
    PairState& s = it->second;
    if (fresh) {
        s.a.Reset(flip ? c1->collider : c0->collider);
        s.b.Reset(flip ? c0->collider : c1->collider);
        s.trigger = trigger;
        s.fresh = true;
    }
    return &s;
}

void PhysicsWorld::Impl::CollectPairs() {
    // A pair's contacts are cleared when its first point of this collection arrives, rather
    // than in a pass over every pair first: the pairs live in scattered map nodes.
    ++collections;
    int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        int count = m->getNumContacts();
        if (count == 0) continue;
        // The points of one manifold nearly always belong to one collider pair: decide and
        // look the pair up once per run of points with the same colliders.
        const ColliderProxy *prev0 = nullptr, *prev1 = nullptr;
        PairState* state = nullptr;  // null: the previous colliders take no part
        bool flip = false, trigger = false;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        const bool perPoint = PerPointColliders(o0) || PerPointColliders(o1);
        bool looked = false;
        for (int j = 0; j < count; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            if (pt.getDistance() > kTouchSlop) continue;
            if (perPoint) {
                ColliderProxy* c0 = ColliderOf(o0, pt.m_index0);
                ColliderProxy* c1 = ColliderOf(o1, pt.m_index1);
                if (c0 != prev0 || c1 != prev1 || !prev0) {
                    prev0 = c0;
                    prev1 = c1;
                    state = PairFor(c0, c1, flip, trigger);
                }
            } else if (!looked) {
                // Looked up at the first touching point: a pair is made only when one touches.
                looked = true;
                state = PairFor(ColliderOf(o0, -1), ColliderOf(o1, -1), flip, trigger);
            }
            if (!state) {
                if (perPoint) continue;
                break;
            }
            PairState& s = *state;
            if (s.seenIn != collections) {
                s.seenIn = collections;
                s.contacts.clear();
                s.impulse = Vector3(0);
            }
            if (!trigger) {
                // Stored as seen from a: the point on b, the normal from b towards a.
                Vector3 onA = FromBt(pt.getPositionWorldOnA()), onB = FromBt(pt.getPositionWorldOnB());
                Vector3 normal = FromBt(pt.m_normalWorldOnB);
                RawContact rc;
                rc.onA = flip ? onB : onA;
                rc.onB = flip ? onA : onB;
                rc.normal = flip ? -normal : normal;
                rc.separation = pt.getDistance();
                s.contacts.push_back(rc);
                s.impulse += rc.normal * pt.getAppliedImpulse();
            }
        }
    }
}

void PhysicsWorld::Impl::DispatchEvents() {
    // A callback may step the world again: that nested dispatch gets lists of its own.
    DispatchState nested;
    DispatchState& d = dispatching ? nested : dispatch;
    struct Flag {
        bool& flag;
        bool was;
        explicit Flag(bool& f) : flag(f), was(f) { flag = true; }
        ~Flag() { flag = was; }
    } inDispatch(dispatching);
    d.contacts.clear();
    // Events are written over last step's: resting pairs come in the same order, and assigning
    // a reference to the object it already holds skips the reference count's atomic updates.
    size_t queued = 0;
    auto queue = [&](PairEvent::Kind kind, const PairKey& key, const PairState& s, uint32_t first, uint32_t count, const Vector3& impulse) {
        if (queued == d.events.size()) d.events.push_back({kind, key, s.trigger, s.a, s.b, first, count, impulse});
        else {
            PairEvent& e = d.events[queued];
            e.kind = kind;
            e.key = key;
            e.trigger = s.trigger;
            e.a = s.a;
            e.b = s.b;
            e.firstContact = first;
            e.contactCount = count;
            e.impulse = impulse;
        }
        ++queued;
    };
    for (auto it = pairs.begin(); it != pairs.end();) {
        PairState& s = it->second;
        if (s.seenIn != collections) {
            queue(PairEvent::Exit, it->first, s, 0, 0, Vector3(0));
            it = pairs.erase(it);
            ++pairsDropped;
            continue;
        }
        // Contacts are copied: a callback may end the pair (and free its state) mid-dispatch.
        const auto first = static_cast<uint32_t>(d.contacts.size());
        d.contacts.insert(d.contacts.end(), s.contacts.begin(), s.contacts.end());
        queue(s.fresh ? PairEvent::Enter : PairEvent::Stay, it->first, s, first, static_cast<uint32_t>(s.contacts.size()), s.impulse);
        s.fresh = false;
        ++it;
    }
    d.events.erase(d.events.begin() + static_cast<std::ptrdiff_t>(queued), d.events.end());
    if (d.events.empty()) return;
    d.dropsAtQueue = pairsDropped;
    // Sorted through a small index so the events themselves never move. Resting pairs queue in
    // the same slots step after step, so last step's order usually still holds: checking it
    // is linear, sorting is not.
    auto before = [&d](uint32_t i, uint32_t j) {
        const PairEvent& x = d.events[i];
        const PairEvent& y = d.events[j];
        if (x.kind != y.kind) return x.kind < y.kind;
        if (x.key.a != y.key.a) return x.key.a < y.key.a;
        return x.key.b < y.key.b;
    };
    if (d.order.size() != d.events.size() || !std::is_sorted(d.order.begin(), d.order.end(), before)) {
        d.order.resize(d.events.size());
        for (size_t i = 0; i < d.events.size(); ++i) d.order[i] = static_cast<uint32_t>(i);
        std::sort(d.order.begin(), d.order.end(), before);
    }
    d.velocityEvent = nullptr;
    for (uint32_t i : d.order) {
        const PairEvent& e = d.events[i];
        Deliver(d, e, e.a, e.b, true);
        Deliver(d, e, e.b, e.a, false);
    }
}

// Delivers one side of a pair event: every component of the collider's object, then of its
// body's object when that is a different one, that may implement the notice.
void PhysicsWorld::Impl::Deliver(DispatchState& d, const PairEvent& e, const Ref<Collider>& selfRef, const Ref<Collider>& otherRef,
                                 bool asA) {
    Collider* self = selfRef.Get();
    if (!self) return;
    const int kind = static_cast<int>(e.kind);
    const Component::ContactNotice notice = kNotices[e.trigger][kind];
    // Written over the last delivery's list, as the events are: the same receivers step after
    // step cost no reference count updates.
    size_t receivers = 0;
    GameObject* targets[2] = {&self->gameObject(), nullptr};
    if (Rigidbody* rb = self->attachedRigidbody(); rb && &rb->gameObject() != targets[0]) targets[1] = &rb->gameObject();
    for (GameObject* go : targets)
        if (go)
            for (const auto& c : go->components())
                if (c->mayHandle(notice)) {
                    if (receivers == d.receivers.size()) d.receivers.emplace_back(c.get());
                    else d.receivers[receivers].Reset(c.get());
                    ++receivers;
                }
    if (receivers == 0) return;

    Collision& collision = d.collision;
    if (!e.trigger) {
        Collider* other = otherRef.Get();
        if (!other) return;
        collision.collider = other;
        collision.rigidbody = other->attachedRigidbody();
        collision.impulse = asA ? e.impulse : -e.impulse;
        const RawContact* contacts = d.contacts.data() + e.firstContact;
        if (e.contactCount == 0) {
            const Vector3 at = self->transform().position();
            collision.relativeVelocity = VelocityAt(*other, at) - VelocityAt(*self, at);
        } else {
            // Both sides measure at the same point: the second side's is the first's, negated.
            if (d.velocityEvent != &e) {
                const Vector3 at = contacts[0].onA;
                d.velocityOfBOnA = asA ? VelocityAt(*other, at) - VelocityAt(*self, at) : VelocityAt(*self, at) - VelocityAt(*other, at);
                d.velocityEvent = &e;
            }
            collision.relativeVelocity = asA ? d.velocityOfBOnA : -d.velocityOfBOnA;
        }
        // Filled in place: a point built aside and copied in stalls on its own fresh stores.
        collision.contacts.resize(e.contactCount);
        for (uint32_t i = 0; i < e.contactCount; ++i) {
            const RawContact& rc = contacts[i];
            ContactPoint& cp = collision.contacts[i];
            cp.point = asA ? rc.onB : rc.onA;
            cp.normal = asA ? rc.normal : -rc.normal;
            cp.separation = rc.separation;
            cp.thisCollider = self;
            cp.otherCollider = other;
        }
    }
    // The pair was present when its event was queued; only a drop since then can end it.
    uint64_t dropsSeen = d.dropsAtQueue;
    // By index: a callback may add components, and receivers is the list being walked.
    for (size_t i = 0; i < receivers; ++i) {
        Component* comp = d.receivers[i].Get();
        Collider* other = otherRef.Get();
        if (!comp || !other || !comp->IsAlive() || !comp->gameObject().activeInHierarchy()) continue;
        // A pair dropped by an earlier callback of this dispatch (a collider disabled or
        // destroyed) gets nothing more.
        if (!selfRef.Get() || !self->isRegistered() || !other->isRegistered()) return;
        if (e.kind != PairEvent::Exit && pairsDropped != dropsSeen) {
            if (!pairs.count(e.key)) return;
            dropsSeen = pairsDropped;
        }
        world.Guard(comp, kNoticeNames[e.trigger][kind], [&] {
            if (e.trigger) {
                if (e.kind == PairEvent::Enter) comp->OnTriggerEnter(*other);
                else if (e.kind == PairEvent::Stay) comp->OnTriggerStay(*other);
                else comp->OnTriggerExit(*other);
            } else {
                if (e.kind == PairEvent::Enter) comp->OnCollisionEnter(collision);
                else if (e.kind == PairEvent::Stay) comp->OnCollisionStay(collision);
                else comp->OnCollisionExit(collision);
            }
        });
    }
}

}  // namespace sky
