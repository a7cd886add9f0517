#pragma once
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

// One job for the encode workers: a move-only `void()` callable kept inside the job itself, so a
// recorder's job (a few pointers and three shared_ptrs) is posted and run without touching the heap,
// where std::function would allocate it every time. A larger callable, or one that may throw when
// moved, is kept on the heap instead.
class EncodeJob {
public:
    static constexpr std::size_t kInlineSize = 80;

    EncodeJob() noexcept = default;

    // Implicit, so a lambda passes where a job is asked for.
    template <class F, class D = std::decay_t<F>>
    EncodeJob(F&& f) requires(!std::is_same_v<D, EncodeJob> && std::is_invocable_r_v<void, D&>) {
        if constexpr (kFitsInline<D>) {
            ::new (static_cast<void*>(m_storage)) D(std::forward<F>(f));
            m_ops = &kInlineOps<D>;
        } else {
            ::new (static_cast<void*>(m_storage)) D*(new D(std::forward<F>(f)));
            m_ops = &kHeapOps<D>;
        }
    }

    EncodeJob(EncodeJob&& other) noexcept { TakeFrom(other); }
    EncodeJob& operator=(EncodeJob&& other) noexcept {
        if (this != &other) {
            Reset();
            TakeFrom(other);
        }
        return *this;
    }
    EncodeJob(const EncodeJob&) = delete;
    EncodeJob& operator=(const EncodeJob&) = delete;
    ~EncodeJob() { Reset(); }

    explicit operator bool() const noexcept { return m_ops != nullptr; }
    // Runs the callable; the job must not be empty.
    void operator()() { m_ops->invoke(m_storage); }
    // Destroys the callable and so releases what it holds; the job is empty afterwards.
    void Reset() noexcept {
        if (!m_ops) return;
        m_ops->destroy(m_storage);
        m_ops = nullptr;
    }

private:
    struct Ops {
        void (*invoke)(void* storage);
        void (*relocate)(void* from, void* to) noexcept;  // `from` holds nothing afterwards
        void (*destroy)(void* storage) noexcept;
    };

    template <class D>
    static constexpr bool kFitsInline =
        sizeof(D) <= kInlineSize &&
        alignof(D) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<D>;

    template <class D>
    static D& Inline(void* p) noexcept {
        return *std::launder(static_cast<D*>(p));
    }
    template <class D>
    static D*& Heap(void* p) noexcept {
        return *std::launder(static_cast<D**>(p));
    }

    template <class D>
    static constexpr Ops kInlineOps{
        [](void* p) { Inline<D>(p)(); },
        [](void* from, void* to) noexcept {
            ::new (to) D(std::move(Inline<D>(from)));
            Inline<D>(from).~D();
        },
        [](void* p) noexcept { Inline<D>(p).~D(); },
    };
    template <class D>
    static constexpr Ops kHeapOps{
        [](void* p) { (*Heap<D>(p))(); },
        [](void* from, void* to) noexcept { ::new (to) D*(Heap<D>(from)); },
        [](void* p) noexcept { delete Heap<D>(p); },
    };

    void TakeFrom(EncodeJob& other) noexcept {
        if (!other.m_ops) return;
        other.m_ops->relocate(other.m_storage, m_storage);
        m_ops = std::exchange(other.m_ops, nullptr);
    }

    alignas(std::max_align_t) unsigned char m_storage[kInlineSize];
    const Ops* m_ops = nullptr;
};
