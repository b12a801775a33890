// Taking a take-over back, from the history "Istoric preluari": after the
// user's yes, o_sameday_preluare_anulare deletes the log rows the take-over
// inserted and gives the rows it updated their values before it, all or
// nothing, and marks its record (by whom, when). The server refuses, naming
// the AWBs, when a collection it touched has its receipt since or a later
// take-over changed it, when it was taken back already, or when it was made
// by a release that kept nothing for it. Plain C++: the boxes come through
// TakeBackScreen.
#pragma once

#include "db/db.h"
#include "regional/regional.h"

#include <string>

namespace collections {

// The history's button and its messages, as the user reads them.
inline constexpr const char* kTakeBackButton = "Anuleaza preluarea";
inline constexpr const char* kChooseTakeover = "Alegeti din lista preluarea de anulat.";

// The take-over the user chose in the history.
struct TakeBackChoice {
    std::string id;     // the record's id, as the server wrote it
    std::string file;   // its file's name ("" when not recorded)
    std::string when;   // its time, as the history shows it
};

// The question before the take-back: "Anulati preluarea fisierului "<file>"
// din <when>? ..." and what it does.
std::string takeBackQuestion(const TakeBackChoice& choice);

// The count of rows and what became of them, after a take-back:
// "Preluarea a fost anulata: 3 randuri sterse din log, 1 rand readus la
// valorile de dinainte." Counts in the regional form.
std::string takeBackDoneText(long long deleted, long long restored, const regional::Settings& settings);

// What the take-back needs of the window.
class TakeBackScreen {
public:
    virtual ~TakeBackScreen() = default;
    // A modal question box (Da / Nu); true for Da.
    virtual bool confirm(const std::string& question) = 0;
    // Modal boxes; return when the user has closed them.
    virtual void inform(const std::string& text) = 0;
    virtual void warn(const std::string& text) = 0;
    // The call and the log's reading begin (true) and end (false).
    virtual void busy(bool on) = 0;
};

// Asks; on yes calls o_sameday_preluare_anulare (TakeBackCall) for the
// choice as the user, reads the log (may be null) again when it is open, and
// tells the counts. The server's refusal (a server error: its text) is told as a
// warning and nothing changed; a failure to reach the server throws.
// Returns true when the take-over was taken back.
bool takeBack(const TakeBackChoice& choice, db::StoredFunction& call, db::Query* log, const std::string& user,
              TakeBackScreen& screen);

}  // namespace collections
