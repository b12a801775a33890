#include "collections/rules/takeover.h"

#include "collections/report/collections_upload.h"
#include "collections/rules/busy_scope.h"
#include "collections/rules/takeover_notes.h"
#include "error/error.h"
#include "error/on_exit.h"
#include "regional/regional.h"
#include "xlsx/workbook.h"

#include <exception>

namespace collections {

namespace {

// The message of the innermost exception with one, as the error display
// finds it: nested exceptions are followed, empty messages passed over.
std::string innermostMessage(const std::exception& e) {
    std::string inner;
    if (const auto* nested = dynamic_cast<const std::nested_exception*>(&e)) {
        if (const std::exception_ptr p = nested->nested_ptr()) {
            try {
                std::rethrow_exception(p);
            } catch (const std::exception& ex) {
                inner = innermostMessage(ex);
            } catch (...) {
            }
        }
    }
    return inner.empty() ? std::string(e.what()) : inner;
}

}  // namespace

Takeover::Takeover(db::Query& log, db::StoredFunction& logIns, TakeoverScreen& screen, std::string user)
    : log_(log),
      logIns_(logIns),
      screen_(screen),
      user_(std::move(user)),
      settings_("set_config", logIns.connection(), kRecordSettingsStatement),
      restorePlans_("reset", logIns.connection(), kRestorePlansStatement),
      trialBegin_("begin", logIns.connection(), kTrialBeginStatement),
      trialSetting_("set_config", logIns.connection(), kTrialSettingStatement),
      trialNoted_("json_to_recordset", logIns.connection(), trialNotedRowsStatement()),
      trialRollback_("rollback", logIns.connection(), kTrialRollbackStatement) {}

void Takeover::run() {
    record_.reset();
    // The log must be open: the take-over ends by refreshing it.
    if (!log_.active()) throw wpv::Error(kSearchFirst);

    const std::string path = chooseFile();
    // What the status line said of the previous workbook goes with it.
    screen_.showStatus({}, false);

    // The workbook loaded and shown, its courier sheet checked and recorded.
    upload(load(path), path, nullptr);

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

void Takeover::runTrial() {
    record_.reset();
    const std::string path = chooseFile();
    TakeoverTrial trial;
    trial.fileName = report::fileNameOf(path);
    upload(load(path), path, &trial);
    screen_.showTrial(trial);
}

// The file the user chooses, only .xlsx (in any case); the previous workbook
// goes.
std::string Takeover::chooseFile() {
    std::optional<std::string> chosen = screen_.chooseFile();
    if (!chosen) throw wpv::Error(kNoFileChosen);
    report::checkExtension(*chosen);
    screen_.clearWorkbook();
    return std::move(*chosen);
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
// disconnected mode each statement would have a session of its own). A try
// runs them in a transaction of its own, rolled back on every path (a failed
// rollback means a lost connection, whose server ends the transaction).
void Takeover::upload(const xlsx::Sheet& sheet, const std::string& path, TakeoverTrial* trial) {
    try {
        const auto busy = busyScope(screen_);
        const regional::Settings regional = regional::current();
        std::string text = report::collectionsUpload(sheet, path, regional);
        logIns_.paramByName(LogInsCall::report.name).setText(std::move(text));
        // The text (up to 128 MiB) is not kept once the call is done, on any path.
        const wpv::OnExit releaseText([this] { logIns_.paramByName(LogInsCall::report.name).setNull(); });
        db::Connection::Use held(logIns_.connection());
        if (trial) trialBegin_.execute();
        const wpv::OnExit rollback([this, trial] {
            if (!trial) return;
            try {
                trialRollback_.execute();
            } catch (...) {
            }
        });
        if (trial) trialSetting_.execute();
        setRecordSettings(path, regional);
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
        if (trial) readTrial(*trial);
    } catch (const wpv::Error& e) {
        screen_.showInspection();
        throw wpv::Error(report::guardedMessage(innermostMessage(e)), e.context());
    } catch (const std::exception& e) {
        screen_.showInspection();
        throw wpv::Error(report::guardedMessage(innermostMessage(e)));
    } catch (...) {
        screen_.showInspection();
        throw wpv::Error(report::guardedMessage(""));
    }
}

void Takeover::setRecordSettings(const std::string& path, const regional::Settings& regional) {
    settings_.paramByName("putilizator").setText(user_);
    settings_.paramByName("pfisier").setText(report::fileNameOf(path));
    settings_.paramByName("psha256").setText(sha256_);
    const DateForm dates = dateForm(regional);
    settings_.paramByName("pdatascurta").setText(dates.shortDate);
    settings_.paramByName("poralunga").setText(dates.longTime);
    settings_.paramByName("panmaxim").setText(dates.yearMax);
    settings_.paramByName("pluni").setText(dates.monthNames);
    settings_.execute();
}

// What the try found, read before its rollback. A logging function that
// knows no try (or keeps no record) cannot be tried.
void Takeover::readTrial(TakeoverTrial& trial) {
    trialNoted_.execute();
    const wpv::OnExit closeNoted([this] { trialNoted_.closeResult(); });
    if (!record_ || !trialUnderstood(trialNoted_)) throw wpv::Error(kTrialUnsupported);
    trial.record = *record_;
    trial.noted = readNotedRows(trialNoted_, regional::current());
}

}  // namespace collections
