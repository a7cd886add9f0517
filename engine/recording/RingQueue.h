#pragma once
#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

// A first-in first-out queue in one ring of slots that doubles when full and never shrinks: once
// it has held the most it is asked to, pushing and popping reuse its slots and touch no heap.
// A popped slot is left empty (default-constructed), so the ring keeps nothing alive.
// Not thread-safe; its owner guards it.
template <class T>
class RingQueue {
    static_assert(std::is_default_constructible_v<T> && std::is_nothrow_move_assignable_v<T>);

public:
    bool Empty() const { return m_size == 0; }
    std::size_t Size() const { return m_size; }
    std::size_t Capacity() const { return m_slots.size(); }

    void Push(T value) {
        if (m_size == m_slots.size()) Grow();
        m_slots[(m_head + m_size) % m_slots.size()] = std::move(value);
        ++m_size;
    }

    // The oldest element; the queue must not be empty.
    T Pop() {
        T value = std::exchange(m_slots[m_head], T());
        m_head = (m_head + 1) % m_slots.size();
        --m_size;
        return value;
    }

private:
    void Grow() {
        std::vector<T> grown(std::max<std::size_t>(8, 2 * m_slots.size()));
        for (std::size_t i = 0; i < m_size; ++i) grown[i] = std::move(m_slots[(m_head + i) % m_slots.size()]);
        m_slots.swap(grown);
        m_head = 0;
    }

    std::vector<T> m_slots;
    std::size_t m_head = 0, m_size = 0;
};
