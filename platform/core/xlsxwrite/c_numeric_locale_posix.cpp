/*
 * Switches the calling thread alone to the C numeric locale with newlocale and uselocale, and
 * restores the locale it had before on destruction.
 */
#include "xlsxwrite/internal/c_numeric_locale.h"

#include <clocale>
#include <locale.h>

namespace xlsxwrite::detail {

// The thread's own locale (uselocale): other threads keep theirs.
struct CNumericLocale::Saved {
    locale_t c = static_cast<locale_t>(nullptr);
    locale_t previous = LC_GLOBAL_LOCALE;
};

CNumericLocale::CNumericLocale() : saved_(std::make_unique<Saved>()) {
    saved_->c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    // If newlocale fails, nothing is changed and the destructor does nothing.
    if (saved_->c) saved_->previous = uselocale(saved_->c);
}

CNumericLocale::~CNumericLocale() {
    if (!saved_->c) return;
    uselocale(saved_->previous);
    freelocale(saved_->c);
}

}  // namespace xlsxwrite::detail
