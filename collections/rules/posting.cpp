// The log is read where the run needs it and nowhere else: a single posting
// refreshes after its call; a walk refreshes once before (its tests of nr_ch
// read that data) and once after, never between postings. One statement per
// collection posted; during a walk the connection is held, so the postings
// share one server session and the posting statement is prepared once. The
// window handles its messages while each posting of a walk runs on the
// server, not after it: its repaints and the user's clicks cost the walk
// nothing the server does not spend anyway, and the next row is still
// looked at only once the posting before it has succeeded.
#include "collections/rules/posting.h"

#include "collections/rules/busy_scope.h"
#include "error/error.h"
#include "error/on_exit.h"
#include "regional/regional.h"

#include <chrono>

namespace collections {

namespace {

std::chrono::year_month_day dateField(const db::Query& q, std::string_view field) {
    const auto days = q.column(field).date(static_cast<size_t>(q.recNo()));
    return std::chrono::year_month_day{std::chrono::sys_days{std::chrono::days{days}}};
}

}  // namespace

Posting::Posting(db::Query& log, db::StoredFunction& post, std::string user, PostingSink& sink)
    : log_(log), post_(post), user_(std::move(user)), sink_(sink) {}

// Binds the three parameters from the current record and executes.
void Posting::execute(const std::function<void()>& whileRunning) {
    post_.paramByName(PostingCall::user.name).setText(user_);
    post_.paramByName(PostingCall::awb.name).setText(log_.asString("awb"));
    db::Param& awbDate = post_.paramByName(PostingCall::awbDate.name);
    if (log_.isNull("data_awb"))
        awbDate.setNull();
    else
        awbDate.setDate(dateField(log_, "data_awb"));
    post_.execute(whileRunning);
}

void Posting::refresh() {
    const auto busy = busyScope(sink_);
    log_.refresh();
}

void Posting::postCurrent() {
    if (!log_.active() || log_.isEmpty() || log_.recNo() < 0) throw wpv::Error(kNoRecords);
    if (!log_.isNull("nr_ch")) {
        std::string dataCh;
        if (!log_.isNull("data_ch")) dataCh = regional::formatDate(dateField(log_, "data_ch"), regional::current());
        throw wpv::Error(kAlreadyImported + dataCh + ", NrCh=" + log_.asString("nr_ch"));
    }
    const auto busy = busyScope(sink_);
    execute();
    log_.refresh();
}

WalkResult Posting::postAll(ShownRows& rows) {
    if (!log_.active()) throw wpv::Error(kSearchFirst);
    db::Connection::Use hold(post_.connection());
    refresh();
    if (log_.isEmpty()) throw wpv::Error(kNoRecordsAll);

    WalkResult result;
    {
        sink_.walkBegins();
        const wpv::OnExit walkEnds([this] { sink_.walkEnds(); });
        rows.focusFirst();
        result.rows = rows.count();
        sink_.posted(0, result.rows, 0);
        for (; result.walked < result.rows; ++result.walked) {
            if (sink_.stopRequested()) {
                result.stopped = true;
                break;
            }
            // A collection without its AWB date cannot be posted (the
            // receipt takes that date): passed over, like a posted one.
            if (log_.recNo() >= 0 && log_.isNull("nr_ch") && !log_.isNull("data_awb")) {
                execute([this] { sink_.whilePosting(); });
                ++result.posted;
                sink_.posted(result.walked + 1, result.rows, result.posted);
            }
            rows.focusNext();
        }
        refresh();
    }
    return result;
}

}  // namespace collections
