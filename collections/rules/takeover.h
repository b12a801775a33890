// The take-over of a courier report: the chosen workbook is loaded and shown,
// its second sheet checked and turned into one JSON text, o_sameday_log_ins
// records it (with the record of the take-over: user, file name, SHA-256 and
// counts, takeover_record.h), the log is read again, the user is told and the
// status line gets the counts. Plain C++: what it needs of the screen comes
// through TakeoverScreen, what it needs of the database through the log query
// and the logging function it is given.
#pragma once

#include "collections/rules/function_calls.h"
#include "collections/rules/log_statement.h"
#include "collections/rules/takeover_record.h"
#include "collections/rules/takeover_trial.h"
#include "db/db.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace xlsx {
class Sheet;
class Workbook;
}  // namespace xlsx

namespace collections {

// The messages of the take-over, as the user reads them.
inline constexpr const char* kNoFileChosen = "Nu s-a ales nici un fisier...";
inline constexpr const char* kTakenOver = "Fisierul Excel a fost preluat.";

// What the take-over needs of the window.
class TakeoverScreen {
public:
    virtual ~TakeoverScreen() = default;
    // The open-file dialog: the chosen full path (UTF-8), or nothing when the
    // user closed it without choosing.
    virtual std::optional<std::string> chooseFile() = 0;
    // The spreadsheet control shows no workbook any more.
    virtual void clearWorkbook() = 0;
    // The spreadsheet control takes the loaded workbook and shows it.
    virtual const xlsx::Workbook& showWorkbook(std::unique_ptr<xlsx::Workbook> workbook) = 0;
    // The sheet at index becomes the active one.
    virtual const xlsx::Sheet& showSheet(size_t index) = 0;
    // The inspection panel, shown when the header check or the upload fails.
    virtual void showInspection() = 0;
    // A modal information box; returns when the user has closed it.
    virtual void inform(const std::string& text) = 0;
    // A modal warning box; returns when the user has closed it.
    virtual void warn(const std::string& text) = 0;
    // The status line of the take-over: the counts of the last one recorded;
    // "" empties it. noted: the database noted some of its rows, and a click
    // on the line shows the noted rows.
    virtual void showStatus(const std::string& text, bool noted) = 0;
    // A long step begins (true) or ends (false); steps do not nest here, but
    // the screen may be busy already.
    virtual void busy(bool on) = 0;
    // What a try found (takeover_trial.h); returns once it is shown.
    virtual void showTrial(const TakeoverTrial& trial) = 0;
};

class Takeover {
public:
    // log: the log view's query; logIns: o_sameday_log_ins (LogInsCall);
    // user: the logged-in user (glUser), for the record.
    Takeover(db::Query& log, db::StoredFunction& logIns, TakeoverScreen& screen, std::string user);

    // The whole take-over. Throws wpv::Error (or a kind of it) with the
    // message the user reads; a failure of the header check or of the upload
    // reads "Err - " and the failure's message, keeps the failure's context
    // and shows the inspection panel first. The status line is emptied when
    // the previous workbook goes, and shows the record's counts after the
    // confirmation box (nothing when the database returned no record). The
    // box is "Fisierul Excel a fost preluat." unless the record says that
    // rows were noted: then a warning tells how many and of what kinds
    // (takeover_notes.h).
    void run();

    // The take-over tried (takeover_trial.h): the same steps, from the dialog
    // to the logging call, with the same failures, in a transaction rolled
    // back on every path; then the screen shows what it found. The log need
    // not be open and is not read again; the status line is left as it is.
    void runTrial();

private:
    std::string chooseFile();
    const xlsx::Sheet& load(const std::string& path);
    // trial: null for the take-over itself; for a try, what it found.
    void upload(const xlsx::Sheet& sheet, const std::string& path, TakeoverTrial* trial);
    void setRecordSettings(const std::string& path, const regional::Settings& regional);
    void readTrial(TakeoverTrial& trial);

    db::Query& log_;
    db::StoredFunction& logIns_;
    TakeoverScreen& screen_;
    std::string user_;
    // The session settings of the record, on the logging function's
    // connection, and the statement that restores its planning after the call.
    db::StoredFunction settings_;
    db::StoredFunction restorePlans_;
    // A try's transaction, its setting and what it reads before the rollback.
    db::StoredFunction trialBegin_;
    db::StoredFunction trialSetting_;
    db::StoredFunction trialNoted_;
    db::StoredFunction trialRollback_;
    std::string sha256_;
    std::optional<TakeoverRecord> record_;
};

}  // namespace collections
