// The message of a failure as the user is shown it: that of the innermost
// exception (following std::nested_exception) whose message is not empty;
// "" when none has one. Header only, plain C++.
#pragma once

#include <exception>
#include <string>

namespace wpv {

inline std::string innermostMessage(std::exception_ptr e);

inline std::string innermostMessage(const std::exception& e) {
    std::string inner;
    if (const auto* nested = dynamic_cast<const std::nested_exception*>(&e))
        inner = innermostMessage(nested->nested_ptr());
    return inner.empty() ? std::string(e.what()) : inner;
}

inline std::string innermostMessage(std::exception_ptr e) {
    if (!e) return {};
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return innermostMessage(ex);
    } catch (const std::nested_exception& n) {
        return innermostMessage(n.nested_ptr());
    } catch (...) {
        return {};
    }
}

}  // namespace wpv
