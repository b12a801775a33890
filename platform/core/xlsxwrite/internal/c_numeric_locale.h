// libxlsxwriter prints numbers with the C library's printf, which takes the
// decimal separator of the process locale ("10,5" is no number to Excel):
// while a CNumericLocale lives, the thread that made it prints numbers in the
// C locale. c_numeric_locale_posix.cpp / c_numeric_locale_windows.cpp are
// the platform halves.
#pragma once

#include <memory>

namespace xlsxwrite::detail {

class CNumericLocale {
public:
    CNumericLocale();
    ~CNumericLocale();
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

}  // namespace xlsxwrite::detail
