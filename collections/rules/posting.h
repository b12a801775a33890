// Posting of collections: o_generare_incasare_awb_sameday makes the VEK
// receipt of the current collection, or of every shown collection that has
// none yet. Plain C++: the rows as the view shows them come through
// ShownRows, the progress and the stop through PostingSink.
#pragma once

#include "collections/rules/function_calls.h"
#include "collections/rules/log_statement.h"
#include "db/db.h"

#include <functional>
#include <string>

namespace collections {

// The messages of the postings, as they are raised.
inline constexpr const char* kNoRecords = "Nu aveti inregistrari.";        // single posting
inline constexpr const char* kNoRecordsAll = "Nu aveti inregistrari";      // posting of all
inline constexpr const char* kAlreadyImported = "Incasarea este deja importata. DataCh=";

// The log's rows in the order and under the filter that the view shows them;
// moving the focus makes the row the log query's current record.
class ShownRows {
public:
    virtual ~ShownRows() = default;
    virtual long long count() const = 0;   // rows that pass the filter
    virtual void focusFirst() = 0;
    virtual void focusNext() = 0;
};

// What a posting tells the window, and what it asks of it.
class PostingSink {
public:
    virtual ~PostingSink() = default;
    // A statement that the user waits for (a refresh, a single posting)
    // begins (true) or ends (false).
    virtual void busy(bool on) = 0;
    // The walk begins, before the first row is focused; it ends, on every
    // path, with walkEnds(), after the closing refresh.
    virtual void walkBegins() = 0;
    virtual void walkEnds() = 0;
    // Once with row 0 when the rows are counted, then after each posting of
    // the walk: `row` rows walked of `rows`, `posted` collections posted.
    virtual void posted(long long row, long long rows, long long posted) = 0;
    // While a posting of the walk runs on the server (sent, its result not
    // yet in): the place to let the window handle its messages, so that its
    // work overlaps the server's. Nothing may run a statement on the
    // connection meanwhile. The posting's outcome is known after it: a
    // failure ends the walk on that row as before.
    virtual void whilePosting() = 0;
    // Asked before each row of the walk: true ends the walk there.
    virtual bool stopRequested() = 0;
};

struct WalkResult {
    long long rows = 0;      // shown rows when the walk began
    long long walked = 0;    // rows looked at
    long long posted = 0;    // postings made
    bool stopped = false;    // the user stopped the walk
};

class Posting {
public:
    // log: the log view's query; post: o_generare_incasare_awb_sameday
    // (PostingCall); user: the session's user name.
    Posting(db::Query& log, db::StoredFunction& post, std::string user, PostingSink& sink);

    // "Importa incasarea in VEK": the current collection, then the refresh.
    void postCurrent();
    // "Importa toate incasarile in VEK": the refresh, every shown collection
    // without a receipt, the refresh; the connection held throughout. A
    // collection without its AWB date is passed over: it cannot be posted.
    WalkResult postAll(ShownRows& rows);

private:
    void execute(const std::function<void()>& whileRunning = {});
    void refresh();

    db::Query& log_;
    db::StoredFunction& post_;
    std::string user_;
    PostingSink& sink_;
};

}  // namespace collections
