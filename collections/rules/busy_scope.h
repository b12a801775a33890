// A step that the user waits for, as the rules tell their screens: busy(true)
// when it begins, busy(false) when it ends, on every path.
//   const auto busy = collections::busyScope(screen_);
#pragma once

#include "error/on_exit.h"

namespace collections {

template <class Screen>
[[nodiscard]] auto busyScope(Screen& screen) {
    screen.busy(true);
    return wpv::OnExit([&screen] { screen.busy(false); });
}

}  // namespace collections
