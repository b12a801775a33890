/*
 * Builds the take-back's question and result texts and runs it. takeBack asks through the screen,
 * then fills the call's id and user parameters and executes it inside a busy scope. It then reads
 * an open log again and, once the busy scope has ended, shows the deleted and restored counts
 * taken from the call's one result row. A db::Error with a SQLSTATE is the server's refusal: it is
 * shown as a warning and the function returns false. Any other error propagates.
 */
#include "collections/rules/takeback.h"

#include "collections/rules/busy_scope.h"
#include "collections/rules/function_calls.h"

#include <charconv>

namespace collections {

namespace {

// The singular words are used only for exactly 1; any other count is grouped in the regional form,
// so rows(3, ...) gives "3 randuri sterse".
std::string rows(long long n, const char* one, const char* many, const regional::Settings& s) {
    return regional::formatDecimal(std::to_string(n), 0, s) + ' ' + (n == 1 ? one : many);
}

// Gives 0 when the column is missing or the call left other than exactly one row. Text that does
// not begin with a number also gives 0, because from_chars leaves n as it was when it fails.
long long countIn(const db::StoredFunction& call, const char* column) {
    const int i = call.resultColumn(column);
    if (i < 0 || call.resultRows() != 1) return 0;
    const std::string text = call.resultValue(0, static_cast<size_t>(i));
    long long n = 0;
    std::from_chars(text.data(), text.data() + text.size(), n);
    return n;
}

}  // namespace

std::string takeBackQuestion(const TakeBackChoice& c) {
    return "Anulati preluarea fisierului \"" + c.file + "\" din " + c.when +
           "? Randurile adaugate de ea se sterg din log, iar cele schimbate de ea primesc inapoi valorile de "
           "dinainte. Preluarea ramane in istoric, marcata ca anulata.";
}

std::string takeBackDoneText(long long deleted, long long restored, const regional::Settings& s) {
    return "Preluarea a fost anulata: " + rows(deleted, "rand sters", "randuri sterse", s) + " din log, " +
           rows(restored, "rand readus", "randuri readuse", s) + " la valorile de dinainte.";
}

bool takeBack(const TakeBackChoice& choice, db::StoredFunction& call, db::Query* log, const std::string& user,
              TakeBackScreen& screen) {
    if (!screen.confirm(takeBackQuestion(choice))) return false;
    {
        // The busy scope is confined to this block, so busy ends after the log's refresh and
        // before the modal counts box opens.
        const auto busy = busyScope(screen);
        call.paramByName(TakeBackCall::id.name).setText(choice.id);
        call.paramByName(TakeBackCall::user.name).setText(user);
        try {
            call.execute();
        } catch (const db::Error& e) {
            // The server said no (its text names why): nothing changed.
            if (e.sqlstate().empty()) throw;
            screen.warn(e.what());
            return false;
        }
        if (log && log->active()) log->refresh();
    }
    screen.inform(takeBackDoneText(countIn(call, "sterse"), countIn(call, "restaurate"), regional::current()));
    return true;
}

}  // namespace collections
