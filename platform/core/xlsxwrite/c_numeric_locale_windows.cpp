#include "xlsxwrite/internal/c_numeric_locale.h"

#include <clocale>
#include <locale.h>
#include <string>

namespace xlsxwrite::detail {

// The C runtime's locale made the thread's own (_configthreadlocale), then
// its numbers set to C; both are put back as they were.
struct CNumericLocale::Saved {
    int mode = -1;
    std::string numeric;
};

CNumericLocale::CNumericLocale() : saved_(std::make_unique<Saved>()) {
    saved_->mode = _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    if (const char* current = std::setlocale(LC_NUMERIC, nullptr)) saved_->numeric = current;
    std::setlocale(LC_NUMERIC, "C");
}

CNumericLocale::~CNumericLocale() {
    if (!saved_->numeric.empty()) std::setlocale(LC_NUMERIC, saved_->numeric.c_str());
    if (saved_->mode != -1) _configthreadlocale(saved_->mode);
}

}  // namespace xlsxwrite::detail
