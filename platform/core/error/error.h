// wpv::Error: the one root of the program's own failures.
//
// what() is the message the user reads, exactly as it is shown. Whatever else
// is known about where the failure happened travels beside it in context():
// the server's SQLSTATE, DETAIL and HINT for a database error, the file and
// the part of a workbook fault. The error display shows what() alone; code
// that must tell failures apart (a lock time-out, a refused report) looks at
// the context instead of parsing the text.
//
// The layers derive their own kinds (db::Error, xlsx::LoadError,
// report::Error); a handler that wraps a failure into another message keeps
// its context with Error(message, other.context()).
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace wpv {

struct ErrorContext {
    std::string sqlstate;  // five-character SQLSTATE of a server error
    std::string detail;    // the server's DETAIL line
    std::string hint;      // the server's HINT line
    std::string file;      // the file being read (a workbook's path)
    std::string part;      // the part of that file ("xl/worksheets/sheet2.xml")
};

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message, ErrorContext context = {})
        : std::runtime_error(message), context_(std::move(context)) {}

    const ErrorContext& context() const noexcept { return context_; }

private:
    ErrorContext context_;
};

}  // namespace wpv
