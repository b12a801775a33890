// What a take-over says when the database noted some of the report's rows:
// the warning box after the take-over, in place of "Fisierul Excel a fost
// preluat.", with how many of how many rows were noted, the kinds of note
// and where the clerk finds those rows. Plain C++.
#pragma once

#include "collections/rules/takeover_record.h"
#include "regional/regional.h"

#include <string>

namespace collections {

// "Fisierul Excel a fost preluat, dar 22 din 22 de randuri au nota:", then
// one line per kind of note ("- data AWB care nu se poate citi: 22"), a line
// on the rows without an AWB date when there are any, and the way to them.
// Numbers in the regional form.
std::string notedWarningText(const TakeoverRecord& record, const regional::Settings& settings);

}  // namespace collections
