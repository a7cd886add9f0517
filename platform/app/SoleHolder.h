#pragma once
#include <memory>

// Whether `p` is held here alone, so that its object may be written again: every other holder let
// go, and what they did with it happened before. Only for a pointer that no other thread can copy
// any more (its only remaining source is the caller's).
template <class T>
bool HeldHereAlone(const std::shared_ptr<T>& p) {
    if (!p || p.use_count() != 1) return false;
    // A reference taken and dropped is an acquire on the count the last holder released (a fence
    // would do, but ThreadSanitizer cannot see fences).
    { const std::shared_ptr<T> acquire = p; }
    return true;
}
