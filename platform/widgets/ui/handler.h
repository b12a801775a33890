// The guard that every event handler runs in: nothing a handler throws
// reaches Qt's event loop; it is shown in the error box instead.
#pragma once

#include "ui/boxes.h"

#include <concepts>
#include <exception>
#include <utility>

namespace ui {

// Runs an event handler so that nothing it throws reaches Qt's event loop:
// a std::exception is shown by showError, anything else as "Exceptie
// necunoscuta.". Returns true when the handler ran to its end.
template <class F>
bool guarded(F&& handler) noexcept {
    try {
        std::forward<F>(handler)();
        return true;
    } catch (...) {
        try {
            showError(std::current_exception());
        } catch (...) {
            // Showing failed as well (no memory, say): nothing more can be done.
        }
        return false;
    }
}

// A slot that runs a handler inside guarded(): connect(b, &QPushButton::clicked,
// this, ui::handler([this] { Button1Click(); })).
// The slot takes as many of the signal's arguments as the handler does.
template <class F>
auto handler(F f) {
    return [f = std::move(f)](auto&&... args) mutable -> void
               requires std::invocable<F&, decltype(args)...>
    { guarded([&] { f(std::forward<decltype(args)>(args)...); }); };
}

}  // namespace ui
