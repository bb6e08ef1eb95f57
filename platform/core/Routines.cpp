// Routines on coroutines and delayed calls by name: the routine stage of the frame.
#include "platform/core/detail/Scheduler.h"

#include "platform/reflect/Registry.h"

#include <utility>
#include <algorithm>

namespace sky {

// Set only while Resume is inside a coroutine on this thread. The hooks of Routine.h have no World
// argument and find the scheduler through it.
thread_local World::RoutineScheduler* World::RoutineScheduler::s_active = nullptr;

namespace {

// Walks up the parents and prepends each name, so an object Coins under Canvas gives
// "Canvas/Coins".
std::string ObjectPath(const GameObject& go) {
    std::string path = go.name();
    for (const Transform* t = go.transform().parent(); t; t = t->parent()) path = t->gameObject().name() + "/" + path;
    return path;
}
}  // namespace

World::RoutineScheduler* World::RoutineScheduler::Active() { return s_active; }

World::RoutineScheduler::RoutineScheduler(World& w) : world(w) {
    m_entries.reserve(64);
    m_stack.reserve(64);
}

World::RoutineScheduler::~RoutineScheduler() { StopEverything(); }

// An id holds the generation in its high 32 bits and slot + 1 in its low 32, so generation 2 in
// slot 4 is 0x200000005 and no valid id is 0. The result is -1 for a stale id, and also for a
// routine marked stopped whose frame is still running.
int32_t World::RoutineScheduler::SlotOf(uint64_t id) const {
    if (id == 0) return -1;
    uint64_t slot = (id & 0xffffffffu) - 1;
    if (slot >= m_entries.size()) return -1;
    const Entry& e = m_entries[slot];
    return e.active && e.generation == (id >> 32) && !e.stopped ? static_cast<int32_t>(slot) : -1;
}

// Takes the most recently freed slot or appends one. Appending can move the entries, so callers
// keep slot numbers and index m_entries again rather than hold an Entry reference across this
// call.
uint32_t World::RoutineScheduler::Allocate(Component& owner, Routine::Handle h) {
    uint32_t slot;
    if (!m_free.empty()) {
        slot = m_free.back();
        m_free.pop_back();
    } else {
        slot = static_cast<uint32_t>(m_entries.size());
        m_entries.emplace_back();
    }
    Entry& e = m_entries[slot];
    e.handle = h;
    e.owner = &owner;
    e.active = true;
    e.running = e.stopped = false;
    e.nestedChild = e.continuation = 0;
    // Started now: not checked again in the routine pass under way (if any).
    e.lastTick = m_tick;
    e.suspendFrame = world.time.frameCount;
    int32_t& head = RoutineHead(owner);
    // The new entry becomes the head of its owner's doubly linked list; -1 marks either end.
    e.prevOfOwner = -1;
    e.nextOfOwner = head;
    if (head >= 0) m_entries[static_cast<size_t>(head)].prevOfOwner = static_cast<int32_t>(slot);
    head = static_cast<int32_t>(slot);
    return slot;
}

RoutineHandle World::RoutineScheduler::Start(Component& owner, Routine routine) {
    if (!routine) return {};
    // On refusal the coroutine frame is destroyed with the routine parameter, without having run
    // any of its body.
    if (owner.m_removing || !owner.IsAlive() || !owner.gameObject().activeInHierarchy()) {
        world.console().Error(ObjectPath(owner.gameObject()) + "/" + owner.TypeName() +
                              ": a routine can't be started because the object '" + owner.gameObject().name() +
                              "' is inactive or destroyed");
        return {};
    }
    uint32_t slot = Allocate(owner, routine.Release());
    // The id is built before Resume, because a routine that ends in its first leg raises the
    // slot's generation. The caller then gets a handle that is already inert.
    uint64_t id = IdOf(slot, m_entries[slot].generation);
    Resume(slot);
    return RoutineHandle{id};
}

// Reached while the parent evaluates its co_await, so the parent is the top of m_stack. A result
// of 0 counts as a routine that has already ended, and the parent goes on without waiting. The
// child gets the parent's owner and so stops with it.
uint64_t World::RoutineScheduler::StartNested(Routine&& child) {
    if (m_stack.empty() || !child) return 0;
    uint32_t parent = m_stack.back();
    Entry& p = m_entries[parent];
    if (p.stopped) return 0;  // the child frame dies with `child`
    Component& owner = *p.owner;
    uint32_t slot = Allocate(owner, child.Release());
    uint64_t id = IdOf(slot, m_entries[slot].generation);
    m_entries[parent].nestedChild = id;
    Resume(slot);
    return id;
}

void World::RoutineScheduler::Resume(uint32_t slot) {
    // Loops only while the routine awaits something that has already ended (a nested step
    // without waits), so `co_await Step()` behaves like a call.
    for (;;) {
        Routine::Handle h = m_entries[slot].handle;
        m_entries[slot].running = true;
        m_entries[slot].lastTick = m_tick;
        m_stack.push_back(slot);
        RoutineScheduler* previous = s_active;
        s_active = this;
        // The previous values of m_running and s_active are put back after the resume, since a
        // routine can start others and resumes therefore nest.
        const Component* outer = std::exchange(world.m_running, m_entries[slot].owner);
        h.resume();
        world.m_running = outer;
        s_active = previous;
        m_stack.pop_back();
        // Looked up only now: the resumed code may have started routines and moved the entries.
        Entry& e = m_entries[slot];
        e.running = false;
        detail::RoutinePromise& promise = h.promise();
        // An exception stored by unhandled_exception is reported against the owner and ends the
        // routine as not completed. Finish then doesn't wake a waiter directly; the waiter goes on
        // when its own wait is next checked.
        if (promise.error) {
            std::exception_ptr error = std::exchange(promise.error, nullptr);
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& ex) {
                world.ReportCallbackError(e.owner, "routine", ex);
            } catch (...) {
                world.ReportCallbackError(e.owner, "routine", std::runtime_error("unknown exception"));
            }
            Finish(slot, false);
            return;
        }
        // A stop requested while the routine ran was only marked by Finish. The coroutine is
        // suspended at this point, so its frame can be destroyed.
        if (e.stopped || h.done()) {
            bool completed = !e.stopped;
            e.stopped = false;
            Finish(slot, completed);
            return;
        }
        e.suspendFrame = world.time.frameCount;
        if (auto* w = std::get_if<detail::WaitRoutine>(&promise.wait)) {
            int32_t target = SlotOf(w->id);
            if (target < 0) continue;
            Entry& t = m_entries[static_cast<size_t>(target)];
            // One waiter is kept per routine and resumed the moment the routine completes. Further
            // waiters find out through Ready.
            if (t.continuation == 0) t.continuation = IdOf(slot, e.generation);
        }
        return;
    }
}

// Ends a routine, frees its slot and stops its nested step. A running frame can't be destroyed
// under itself, so it is only marked here, and Resume or Ready calls Finish again once control is
// back.
void World::RoutineScheduler::Finish(uint32_t slot, bool completed) {
    Entry& e = m_entries[slot];
    if (!e.active) return;
    if (e.running) {
        e.stopped = true;
        return;
    }
    Routine::Handle h = e.handle;
    // Copied out first, since the slot is cleared and put on the free list before the frame is
    // destroyed. Destructors that start or stop routines then find the lists consistent and may
    // even reuse this slot.
    uint64_t child = e.nestedChild, continuation = e.continuation;
    Component* owner = e.owner;
    // Unlink from the owner's list.
    if (e.prevOfOwner >= 0) m_entries[static_cast<size_t>(e.prevOfOwner)].nextOfOwner = e.nextOfOwner;
    else RoutineHead(*owner) = e.nextOfOwner;
    if (e.nextOfOwner >= 0) m_entries[static_cast<size_t>(e.nextOfOwner)].prevOfOwner = e.prevOfOwner;
    // Taken before the generation rises, because the waiter's stored wait holds this old id.
    uint64_t endedId = IdOf(slot, e.generation);
    e.active = false;
    e.stopped = false;
    e.handle = {};
    e.owner = nullptr;
    ++e.generation;
    m_free.push_back(slot);
    // Destroying the frame runs the destructors of its locals, which may call back into us.
    if (h) h.destroy();
    // A nested step is part of its parent: stopping the parent stops the step.
    if (int32_t c = SlotOf(child); c >= 0) Finish(static_cast<uint32_t>(c), false);
    // A waiter continues within the same pass instead of a frame later, provided it is suspended
    // and still waits for this very routine.
    if (completed) {
        int32_t w = SlotOf(continuation);
        if (w >= 0) {
            Entry& waiter = m_entries[static_cast<size_t>(w)];
            auto* wait = std::get_if<detail::WaitRoutine>(&waiter.handle.promise().wait);
            if (!waiter.running && wait && wait->id == endedId) Resume(static_cast<uint32_t>(w));
        }
    }
}

void World::RoutineScheduler::Stop(uint64_t id) {
    if (int32_t slot = SlotOf(id); slot >= 0) Finish(static_cast<uint32_t>(slot), false);
}

void World::RoutineScheduler::StopOwned(Component& owner) {
    // Restart from the head each time: finishing one may end others of the same owner.
    for (;;) {
        // A running routine stays in the list after Finish marks it. Skipping the marked entries
        // is what lets this loop end.
        int32_t s = RoutineHead(owner);
        while (s >= 0 && m_entries[static_cast<size_t>(s)].stopped) s = m_entries[static_cast<size_t>(s)].nextOfOwner;
        if (s < 0) return;
        Finish(static_cast<uint32_t>(s), false);
    }
}

void World::RoutineScheduler::StopEverything() {
    // The size is read again at each step, so entries appended by a frame's destructors are
    // visited too. Routines in the middle of a run are passed over.
    for (uint32_t s = 0; s < m_entries.size(); ++s)
        if (m_entries[s].active && !m_entries[s].running) Finish(s, false);
}

bool World::RoutineScheduler::Ready(uint32_t slot) {
    Entry& e = m_entries[slot];
    detail::Wait& wait = e.handle.promise().wait;
    // The case numbers are positions in the detail::Wait variant, so its alternatives can't be
    // reordered without changing them here.
    switch (wait.index()) {
        // A NextFrame awaited in frame 10 is ready from frame 11, even if the routine stage of
        // frame 10 is still to come.
        case 1: return world.time.frameCount > e.suspendFrame;
        case 2: return world.time.time >= std::get<detail::WaitGameTime>(wait).until;
        case 3: return world.time.unscaledTime >= std::get<detail::WaitRealTime>(wait).until;
        case 4: {
            auto& cond = std::get<detail::WaitCondition>(wait).ready;
            // An empty std::function would throw when called, so it counts as a condition already
            // met.
            if (!cond) return true;
            Component* owner = e.owner;
            bool ready = false;
            // Marked running so a condition that stops its own routine can't free the frame
            // under itself.
            e.running = true;
            bool ok = world.Guard(owner, "routine", [&] { ready = cond(); });
            // The condition may have started routines and moved the entries, hence the new lookup.
            // A failed call or a stop requested inside it ends the routine.
            Entry& after = m_entries[slot];
            after.running = false;
            if (!ok || after.stopped) {
                after.stopped = false;
                Finish(slot, false);
                return false;
            }
            return ready;
        }
        // Also covers a target that was stopped or threw, for which Finish wakes nobody.
        case 5: return SlotOf(std::get<detail::WaitRoutine>(wait).id) < 0;
        default: return true;
    }
}

void World::RoutineScheduler::Tick() {
    ++m_tick;
    // Entries appended during the pass lie beyond n and wait for the next one. Those started in
    // reused slots, or resumed early by a finished child, are skipped because their lastTick
    // equals m_tick.
    const size_t n = m_entries.size();
    for (uint32_t s = 0; s < n; ++s) {
        const Entry& e = m_entries[s];
        if (!e.active || e.running || e.stopped || e.lastTick == m_tick) continue;
        if (Ready(s) && m_entries[s].active && !m_entries[s].stopped) Resume(s);
    }
}

// Hooks of Routine.h --------------------------------------------------------------------------

double detail::RoutineGameTime() {
    // The world whose routine is running takes precedence over World::Current(); with neither, the
    // clock reads 0.
    if (auto* s = World::RoutineScheduler::Active()) return s->world.time.time;
    World* w = World::Current();
    return w ? w->time.time : 0.0;
}

double detail::RoutineRealTime() {
    if (auto* s = World::RoutineScheduler::Active()) return s->world.time.unscaledTime;
    World* w = World::Current();
    return w ? w->time.unscaledTime : 0.0;
}

uint64_t detail::StartNestedRoutine(Routine&& child) {
    auto* s = World::RoutineScheduler::Active();
    return s ? s->StartNested(std::move(child)) : 0;
}

// World's routine entry points ---------------------------------------------------------------

RoutineHandle World::StartRoutine(Component& owner, Routine routine) { return m_routines->Start(owner, std::move(routine)); }
void World::StopRoutine(RoutineHandle handle) { m_routines->Stop(handle.id); }
void World::StopRoutines(const Component& owner) {
    // A negative head means the component has no routines, so nothing needs to be searched.
    if (owner.m_routineHead >= 0) m_routines->StopOwned(const_cast<Component&>(owner));
}
bool World::IsRoutineRunning(RoutineHandle handle) const { return m_routines->IsRunning(handle.id); }

// Delayed calls by name -----------------------------------------------------------------------

void World::ScheduleInvoke(Component& owner, std::string_view operation, float delay, float repeat) {
    std::string who = ObjectPath(owner.gameObject()) + "/" + owner.TypeName();
    if (!owner.Type()) {
        m_console.Error(who + ": can't call '" + std::string(operation) + "' by name: the component type is not registered");
        return;
    }
    const OperationInfo* op = owner.Type()->FindOperation(operation);
    if (!op) {
        m_console.Error(who + ": can't call '" + std::string(operation) + "' by name: no such operation");
        return;
    }
    // RunInvokes passes an empty OpArg, so an operation that expects an argument is refused when
    // scheduled.
    if (op->arg != ArgKind::None) {
        m_console.Error(who + ": can't call '" + std::string(operation) + "' by name: it takes an argument");
        return;
    }
    InvokeQueue::Item item;
    item.owner.Reset(&owner);
    item.op = op;
    item.name = std::string(operation);
    // A negative, infinite or NaN delay becomes 0, which makes the call due at the next
    // RunInvokes. A repeat that isn't positive and finite is stored as 0, meaning a single call.
    item.at = time.time + std::max(0.0f, std::isfinite(delay) ? delay : 0.0f);
    item.repeat = repeat > 0 && std::isfinite(repeat) ? repeat : 0.0;
    item.sequence = m_invokes->nextSequence++;
    m_invokes->items.push_back(std::move(item));
    // Counts the owner's live items, so that CancelInvokes and IsInvoking can return early without
    // scanning the queue.
    ++InvokeCount(owner);
}

void World::CancelInvokes(const Component& owner, std::optional<std::string_view> operation) {
    if (owner.m_invokeCount == 0) return;
    for (auto& item : m_invokes->items) {
        if (item.dead || item.owner.Get() != &owner || (operation && item.name != *operation)) continue;
        // Only marked, not erased: an operation may cancel calls while RunInvokes is working
        // through indices into items.
        item.dead = true;
        --InvokeCount(const_cast<Component&>(owner));
    }
}

bool World::IsInvoking(const Component& owner, std::string_view operation) const {
    if (owner.m_invokeCount == 0) return false;
    for (const auto& item : m_invokes->items)
        if (!item.dead && item.owner.Get() == &owner && item.name == operation) return true;
    return false;
}

void World::RunInvokes() {
    auto& items = m_invokes->items;
    auto& due = m_invokes->due;
    // The due indices are gathered before anything is called, so a call scheduled by an operation
    // waits for the next RunInvokes, even with no delay.
    due.clear();
    for (size_t i = 0; i < items.size(); ++i) {
        auto& item = items[i];
        if (item.dead) continue;
        if (!item.owner) {
            item.dead = true;  // its component is gone
            continue;
        }
        if (time.time >= item.at) due.push_back(i);
    }
    // Earliest first; equal times in the order they were scheduled.
    std::sort(due.begin(), due.end(), [&](size_t a, size_t b) {
        return items[a].at != items[b].at ? items[a].at < items[b].at : items[a].sequence < items[b].sequence;
    });
    for (size_t i : due) {
        // Calls may schedule more, which can move `items`: copy what the call needs first.
        auto& item = items[i];
        // An earlier call in this batch may have cancelled this item or destroyed its owner.
        if (item.dead) continue;
        Component* c = item.owner.Get();
        if (!c) {
            item.dead = true;
            continue;
        }
        const OperationInfo* op = item.op;
        const std::string name = item.name;
        if (item.repeat > 0) {
            // Counted from the due time, not from now, so late frames cause no drift. With at =
            // 1.0, repeat = 0.5 and time 2.2, it runs once now and is due again at 1.5, catching
            // up one call per pass.
            item.at += item.repeat;
        } else {
            // Retired before the call, so CancelInvokes from inside the operation skips it and the
            // count drops only once.
            item.dead = true;
            --InvokeCount(*c);
        }
        Guard(c, name.c_str(), [&] { op->call(*c, OpArg{}); });
    }
    // Compact in place: dead items go, order of the rest stays.
    items.erase(std::remove_if(items.begin(), items.end(), [](const InvokeQueue::Item& it) { return it.dead; }), items.end());
}

}  // namespace sky
