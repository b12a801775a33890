// The window "Istoric preluari": the record of every take-over
// (log_sameday_preluari), newest first, read-only, in a grid like the log's,
// with when and by whom a take-over was taken back. Opened from the
// collections window's button "Istoric preluari"; each opening reads the
// record again. Closing it only hides it. "Anuleaza preluarea" takes the
// chosen take-over back (collections/rules/takeback.h), after a question
// naming its file and time, then reads the record and the log again.
#pragma once

#include "collections/rules/function_calls.h"
#include "db/db.h"

#include <QWidget>

#include <cstdint>
#include <vector>

class QLabel;
class QPushButton;
class TdmCon;

namespace grid {
class DataGrid;
}

// What the history says when it cannot be read; the server's text follows
// it, or, when the server cannot be reached, kServerUnreachable and the
// connection's own text in brackets.
inline constexpr const char* kHistoryUnreadable = "Istoricul preluarilor nu a putut fi citit: ";
inline constexpr const char* kServerUnreachable = "nu s-a putut face legatura cu serverul bazei de date";

// The history's total over the records shown: repeated take-overs of one file
// (the same SHA-256) count once, with the rows and the sum of one of them; a
// take-over taken back counts as a take-over, not as a file.
struct HistoryTotal {
    long long takeovers = 0;
    long long files = 0;
    long long rows = 0;
    double sum = 0;
};
HistoryTotal historyTotal(const db::Query& record, const std::vector<uint32_t>& records);
// "Fisiere diferite: 3 (din 4 preluari) - randuri: 6, total 2.589,09; fiecare
// fisier socotit o data", numbers in the regional forms.
QString historyTotalText(const HistoryTotal& total);

class TfIstoricPreluari : public QWidget {
public:
    // dm: whose conVek the record is read on and whose style sheet the grid
    // takes. parent: the collections window (the history stays above it).
    // log: the collections window's log, read again after a take-back when
    // it is open; may be null.
    TfIstoricPreluari(TdmCon& dm, QWidget* parent, db::Query* log = nullptr);
    ~TfIstoricPreluari() override;

    // Reads the record (opens the query, or refreshes it) and shows the
    // window in front. On a failure the window is hidden, the rows are
    // dropped and a wpv::Error is thrown: kHistoryUnreadable and why, the
    // failure's context kept.
    void FormOpen();

    // "Anuleaza preluarea": the focused take-over taken back, after the
    // user's yes; the server's refusal is a warning. Throws kChooseTakeover
    // when no take-over is focused.
    void ButtonAnuleazaPreluareaClick();

    // The record, newest first (the history's statement, declared columns;
    // key id).
    db::Query dsLogSamedayPreluari;
    // The take-back's call (collections::TakeBackCall).
    collections::TakeBackFunction o_sameday_preluare_anulare;
    grid::DataGrid* cxGridIstoric;
    QPushButton* ButtonAnuleazaPreluarea;
    QPushButton* ButtonInchide;
    // Between the buttons: historyTotalText of the records the grid shows.
    QLabel* LabelTotal;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showTotal();
    TdmCon& dm_;
    db::Query* log_;
    int scaled(int designPixels) const;
    void createGrid(TdmCon& dm);
};
