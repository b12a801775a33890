// The window "Istoric preluari": the record of every take-over
// (log_sameday_preluari), newest first, read-only, in a grid like the log's.
// Opened from the collections window's button "Istoric preluari"; each
// opening reads the record again. Closing it only hides it.
#pragma once

#include "db/db.h"

#include <QWidget>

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

class TfIstoricPreluari : public QWidget {
public:
    // dm: whose conVek the record is read on and whose style sheet the grid
    // takes. parent: the collections window (the history stays above it).
    TfIstoricPreluari(TdmCon& dm, QWidget* parent);
    ~TfIstoricPreluari() override;

    // Reads the record (opens the query, or refreshes it) and shows the
    // window in front. On a failure the window is hidden, the rows are
    // dropped and a wpv::Error is thrown: kHistoryUnreadable and why, the
    // failure's context kept.
    void FormOpen();

    // The record, newest first (the history's statement, declared columns).
    db::Query dsLogSamedayPreluari;
    grid::DataGrid* cxGridIstoric;
    QPushButton* ButtonInchide;

private:
    int scaled(int designPixels) const;
    void createGrid(TdmCon& dm);
};
