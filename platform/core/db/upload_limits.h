// Limits of the company database's logging function o_sameday_log_ins, as
// db/README.md states them (db/company/functions.sql holds the same numbers).
// A client can refuse what the server would refuse, before building it.
#pragma once

#include <cstddef>

namespace db {

// The largest collections upload, in bytes of its UTF-8 text, that one call
// of o_sameday_log_ins takes (128 MiB, about 300,000 rows of a courier
// report). A larger text is refused with "Lista incasarilor are N octeti, mai
// mult decat 134217728 cat primeste baza de date intr-un apel; ..." before it
// is read.
inline constexpr std::size_t kMaxCollectionsUploadBytes = 134217728;

// An AWB longer than this many characters is logged without AWB, with a note.
inline constexpr std::size_t kMaxAwbCharacters = 100;

}  // namespace db
