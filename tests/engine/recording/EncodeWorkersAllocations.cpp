// A program of its own: it replaces the global operator new to count the allocations made by the
// threads it watches, here the posting thread and the encode threads.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "engine/recording/EncodeWorkers.h"
#include "tests/engine/recording/WorkerGate.h"

namespace {

thread_local bool t_watched = false;  // trivially initialised: readable from inside operator new
std::atomic<long> g_allocations{0};

void* Allocate(std::size_t size, std::size_t alignment) {
    if (t_watched) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (size == 0) size = 1;
    void* p = alignment <= alignof(std::max_align_t)
                  ? std::malloc(size)
                  : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    if (!p) throw std::bad_alloc();
    return p;
}

void* AllocateOrNull(std::size_t size, std::size_t alignment) noexcept {
    try {
        return Allocate(size, alignment);
    } catch (...) {
        return nullptr;
    }
}

constexpr std::size_t kPlain = alignof(std::max_align_t);

}  // namespace

void* operator new(std::size_t n) {
    return Allocate(n, kPlain);
}
void* operator new[](std::size_t n) {
    return Allocate(n, kPlain);
}
void* operator new(std::size_t n, std::align_val_t a) {
    return Allocate(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return Allocate(n, static_cast<std::size_t>(a));
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return AllocateOrNull(n, kPlain);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return AllocateOrNull(n, kPlain);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return AllocateOrNull(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return AllocateOrNull(n, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace {

// The count works: a watched thread's allocation is seen, another thread's is not.
TEST(EncodeWorkersAllocations, OnlyTheWatchedThreadsAreCounted) {
    g_allocations = 0;
    t_watched = true;
    auto counted = std::make_unique<int>(1);
    t_watched = false;
    EXPECT_EQ(g_allocations, 1);
    std::thread([] { auto unwatched = std::make_unique<int>(1); }).join();
    EXPECT_EQ(g_allocations, 1);
}

struct Target {
    std::atomic<long> written{0};
};

// The recorder's frame job: the recorder, the slot, the recording, the frame and a count.
void PostFrame(EncodeWorkers& workers, const std::shared_ptr<EncodeWorkers::Lane>& lane, Target* target,
               int slot, const std::shared_ptr<int>& recording,
               const std::shared_ptr<const std::vector<uint8_t>>& frame, int n) {
    workers.Post(lane, [target, slot, recording, frame, n] {
        target->written += n + slot * 0 + *recording + (*frame)[0];
    });
}

// Sixteen recordings' frames through the workers as the record step hands them over: once the
// queues have grown to the most they hold, neither the posting thread nor the encode threads
// allocate for a job.
TEST(EncodeWorkersAllocations, PostingAndRunningFramesAllocatesNothingOnceWarm) {
    constexpr int kThreads = 2, kLanes = 16, kFramesALane = 4, kRounds = 50;
    WorkerGate gate;
    EncodeWorkers workers(kThreads);
    // Each thread takes one of these and keeps it till the gate opens: every thread is watched.
    for (int i = 0; i < kThreads; ++i)
        workers.Post(EncodeWorkers::NewLane(), gate.Job([] { t_watched = true; }));
    ASSERT_TRUE(gate.WaitHeld(kThreads));

    Target target;
    const auto recording = std::make_shared<int>(0);
    const auto frame = std::make_shared<const std::vector<uint8_t>>(64, uint8_t{0});
    std::vector<std::shared_ptr<EncodeWorkers::Lane>> lanes;
    for (int i = 0; i < kLanes; ++i) lanes.push_back(EncodeWorkers::NewLane());
    auto round = [&] {
        for (int f = 0; f < kFramesALane; ++f)
            for (int i = 0; i < kLanes; ++i) PostFrame(workers, lanes[i], &target, i, recording, frame, 1);
    };
    // Warm-up while the threads are held: every lane waits its turn with all its frames, the most
    // the queues hold below.
    round();
    gate.Open();
    workers.DrainAll();

    g_allocations = 0;
    t_watched = true;
    for (int r = 0; r < kRounds; ++r) {
        round();
        workers.DrainAll();
    }
    t_watched = false;
    const long allocations = g_allocations;
    EXPECT_EQ(allocations, 0) << "allocations for " << kRounds * kLanes * kFramesALane << " jobs";
    EXPECT_EQ(target.written, (kRounds + 1) * kLanes * kFramesALane);
    EXPECT_EQ(frame.use_count(), 1);
}

}  // namespace
