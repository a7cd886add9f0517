#pragma once
#include <cstddef>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>

// Every thread of ours is named after its role ("capture: cam 3", "http: loop"), as ps, top and a
// debugger show it. The kernel keeps at most 15 bytes of a name and refuses a longer one whole, so
// names pass through ThreadName first: a long name is shortened, never lost.

constexpr std::size_t kThreadNameMax = 15;

// `name` cut to at most kThreadNameMax bytes, never inside a UTF-8 character.
std::string ThreadName(std::string_view name);

// Names the calling thread ThreadName(name). False when the system refused even that.
bool NameThisThread(std::string_view name);

// Starts `fn` on a std::jthread that names itself first; `fn` may take the thread's stop token.
// The caller owns the thread: it is stopped (when `fn` watches the token) and joined at the latest
// when the returned object is destroyed.
template <class Fn>
std::jthread StartNamedThread(std::string name, Fn fn) {
    return std::jthread([name = std::move(name), fn = std::move(fn)](std::stop_token stop) mutable {
        NameThisThread(name);
        if constexpr (std::is_invocable_v<Fn&, std::stop_token>)
            fn(std::move(stop));
        else
            fn();
    });
}
