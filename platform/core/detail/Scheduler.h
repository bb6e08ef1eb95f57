#pragma once
// The routine scheduler and the delayed-call queue of a World (engine internals).
#include "platform/core/World.h"

#include <string>
#include <vector>

namespace sky {

struct OperationInfo;

struct World::RoutineScheduler {
    explicit RoutineScheduler(World& world);
    ~RoutineScheduler();

    RoutineHandle Start(Component& owner, Routine routine);
    // Starts `child` as a step of the routine being resumed now; returns its id (0 when refused).
    uint64_t StartNested(Routine&& child);
    void Stop(uint64_t id);
    void StopOwned(Component& owner);
    void StopEverything();
    bool IsRunning(uint64_t id) const { return SlotOf(id) >= 0; }
    // The routine stage of a frame.
    void Tick();

    // The scheduler resuming a routine on this thread, for the awaitables' clock reads.
    static RoutineScheduler* Active();
    World& world;
    static thread_local RoutineScheduler* s_active;

private:
    struct Entry {
        Routine::Handle handle;
        Component* owner = nullptr;
        uint32_t generation = 1;
        bool active = false;
        bool running = false;  // inside resume(); its frame may not be destroyed now
        bool stopped = false;  // stop requested while running
        int32_t prevOfOwner = -1, nextOfOwner = -1;
        uint64_t nestedChild = 0;   // id of the routine this one awaits as its own step
        uint64_t continuation = 0;  // id of a routine waiting for this one to end
        uint64_t lastTick = 0;      // routine pass in which it last ran (or was started)
        uint64_t suspendFrame = 0;  // frame of its last suspension, for NextFrame
    };
    static uint64_t IdOf(uint32_t slot, uint32_t generation) { return (uint64_t{generation} << 32) | (slot + 1); }
    int32_t SlotOf(uint64_t id) const;
    uint32_t Allocate(Component& owner, Routine::Handle h);
    void Resume(uint32_t slot);
    // Ends a routine: destroys its frame (deferred while it runs) and wakes its continuation
    // when it ended by itself.
    void Finish(uint32_t slot, bool completed);
    bool Ready(uint32_t slot);

    std::vector<Entry> m_entries;
    std::vector<uint32_t> m_free;
    std::vector<uint32_t> m_stack;  // slots being resumed, innermost last
    uint64_t m_tick = 0;
};

struct World::InvokeQueue {
    struct Item {
        Ref<Component> owner;
        const OperationInfo* op = nullptr;
        std::string name;
        double at = 0;
        double repeat = 0;  // 0: once
        uint64_t sequence = 0;
        bool dead = false;
    };
    std::vector<Item> items;
    std::vector<size_t> due;  // scratch, reused every frame
    uint64_t nextSequence = 0;
};

}  // namespace sky
