// Runs a cleanup when a scope is left, on every path (a failure's included):
//   const wpv::OnExit closeQueries([&] { login.closeLookupQueries(); });
// The cleanup must not throw (one that may fails, such as a statement on a
// lost connection, catches inside it). Header only, plain C++.
#pragma once

#include <utility>

namespace wpv {

template <class Cleanup>
class [[nodiscard]] OnExit {
public:
    explicit OnExit(Cleanup cleanup) : cleanup_(std::move(cleanup)) {}
    ~OnExit() { cleanup_(); }
    OnExit(const OnExit&) = delete;
    OnExit& operator=(const OnExit&) = delete;

private:
    Cleanup cleanup_;
};

}  // namespace wpv
