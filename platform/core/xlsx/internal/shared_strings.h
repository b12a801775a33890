// The shared texts part read into the workbook's pool: the same builder
// whether expat or the scanner reads the part, so the two can differ only in
// how they read XML.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "xlsx/internal/sheet_builder.h"
#include "xlsx/internal/sheet_model.h"
#include "xlsx/workbook.h"

namespace xlsx::detail {

class SharedStringsBuilder {
public:
    SharedStringsBuilder(StringPool& pool, const Limits& limits) : pool_(pool), limits_(limits) {}
    // The element a SpreadsheetML local name stands for in this part: an
    // item (si) reads like an inline string.
    static Elem element(std::string_view local) { return local == "si" ? Elem::Is : elementFromLocalName(local); }
    // Elements outside SpreadsheetML arrive as Other.
    void start(Elem element);
    void end();
    void text(std::string_view text);

private:
    [[noreturn]] void tooLong();
    StringPool& pool_;
    const Limits& limits_;
    std::vector<Elem> stack_;
    std::string item_;
    bool inItem_ = false;
    bool capturing_ = false;
    size_t segmentStart_ = 0;
};

}  // namespace xlsx::detail
