#include "collections/rules/takeover.h"

#include "collections/report/collections_upload.h"
#include "collections/rules/busy_scope.h"
#include "collections/rules/takeover_notes.h"
#include "error/error.h"
#include "error/innermost.h"
#include "error/on_exit.h"
#include "regional/regional.h"
#include "xlsx/workbook.h"

#include <exception>

namespace collections {

Takeover::Takeover(db::Query& log, db::StoredFunction& logIns, TakeoverScreen& screen, std::string user)
    : log_(log),
      logIns_(logIns),
      screen_(screen),
      user_(std::move(user)),
      settings_("set_config", logIns.connection(), kRecordSettingsStatement),
      restorePlans_("reset", logIns.connection(), kRestorePlansStatement) {}

void Takeover::run() {
    record_.reset();
    // The log must be open: the take-over ends by refreshing it.
    if (!log_.active()) throw wpv::Error(kSearchFirst);

    // The file the user chooses.
    const std::optional<std::string> chosen = screen_.chooseFile();
    if (!chosen) throw wpv::Error(kNoFileChosen);
    const std::string& path = *chosen;

    // Only .xlsx, in any case.
    report::checkExtension(path);

    // The previous workbook goes, and what the status line said of it.
    screen_.clearWorkbook();
    screen_.showStatus({}, false);

    // The workbook loaded and shown, its courier sheet checked and recorded.
    upload(load(path), path);

    // The log shows the new rows.
    {
        const auto busy = busyScope(screen_);
        log_.openOrRefresh();
    }

    // The user is told (a warning when rows were noted); then the status
    // line shows the record's counts.
    const bool noted = record_ && record_->cuNota > 0;
    if (noted)
        screen_.warn(notedWarningText(*record_, regional::current()));
    else
        screen_.inform(kTakenOver);
    if (record_) screen_.showStatus(takeoverStatusText(*record_, regional::current()), noted);
}

// Loads the workbook and shows the courier's sheet (the second one). Failures here
// are shown with their own messages.
const xlsx::Sheet& Takeover::load(const std::string& path) {
    const auto busy = busyScope(screen_);
    const xlsx::Workbook& workbook = screen_.showWorkbook(xlsx::Workbook::load(path));
    report::courierSheet(workbook);
    sha256_ = fileSha256(path);
    return screen_.showSheet(report::courierSheetIndex);
}

// The header check, the upload text and the logging call: a failure shows the
// inspection panel and is reported as "Err - " and its message, its context
// kept. The dates of the text are written with the same regional settings
// that the function is told of. The settings of the record and the call
// share one server session (the connection is held across both: in
// disconnected mode each statement would have a session of its own).
void Takeover::upload(const xlsx::Sheet& sheet, const std::string& path) {
    try {
        const auto busy = busyScope(screen_);
        const regional::Settings regional = regional::current();
        std::string text = report::collectionsUpload(sheet, path, regional);
        logIns_.paramByName(LogInsCall::report.name).setText(std::move(text));
        // The text (up to 128 MiB) is not kept once the call is done, on any path.
        const wpv::OnExit releaseText([this] { logIns_.paramByName(LogInsCall::report.name).setNull(); });
        db::Connection::Use held(logIns_.connection());
        settings_.paramByName("putilizator").setText(user_);
        settings_.paramByName("pfisier").setText(report::fileNameOf(path));
        settings_.paramByName("psha256").setText(sha256_);
        const DateForm dates = dateForm(regional);
        settings_.paramByName("pdatascurta").setText(dates.shortDate);
        settings_.paramByName("poralunga").setText(dates.longTime);
        settings_.paramByName("panmaxim").setText(dates.yearMax);
        settings_.paramByName("pluni").setText(dates.monthNames);
        settings_.execute();
        // The planning is restored on every path; a failure there (the
        // connection lost with the call, say) leaves the call's own outcome
        // to tell.
        const wpv::OnExit restorePlans([this] {
            try {
                restorePlans_.execute();
            } catch (...) {
            }
        });
        logIns_.execute();
        record_ = readTakeoverRecord(logIns_);
    } catch (const wpv::Error& e) {
        screen_.showInspection();
        throw wpv::Error(report::guardedMessage(wpv::innermostMessage(e)), e.context());
    } catch (const std::exception& e) {
        screen_.showInspection();
        throw wpv::Error(report::guardedMessage(wpv::innermostMessage(e)));
    } catch (...) {
        screen_.showInspection();
        throw wpv::Error(report::guardedMessage(""));
    }
}

}  // namespace collections
