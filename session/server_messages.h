// The program's texts for the server's failures that it knows by their
// SQLSTATE; the data module gives them to both of its connections, so a
// statement that fails so shows them, the server's own text kept as the
// detail.
#pragma once

#include "db/db.h"

namespace session {

// A wait for a row another session holds ran past the lock time-out
// (55P03, lock_not_available).
inline constexpr const char* kLockTimeoutMessage =
    "Incasarea este folosita acum de alt utilizator (o preluare sau o importare in curs); "
    "incercati din nou peste cateva momente.";

// The server stopped the statement (57014, query_canceled): it ran past the
// statement time-out, or an administrator cancelled it; the program's own
// cancellations never reach the user.
inline constexpr const char* kStatementStoppedMessage =
    "Baza de date a oprit comanda: a durat mai mult de 5 minute sau a fost oprita de administrator. "
    "Incercati din nou; un raport foarte mare se poate imparti in mai multe fisiere.";

inline db::StateMessages serverStateMessages() {
    return {{"55P03", kLockTimeoutMessage}, {"57014", kStatementStoppedMessage}};
}

}  // namespace session
