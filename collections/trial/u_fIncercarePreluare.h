// The window "Incercare preluare": what a take-over of a file would do, as
// its try found it (collections/rules/takeover_trial.h): the counts, the
// earlier take-over of the same file, and the collections that would be
// noted, with their notes. Opened by the collections window's button
// "Incercare preluare..." after each try; Esc or "Inchide" hide it. Every
// text in it comes from the report or the database: shown as text.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace collections {
struct TakeoverTrial;
}

class TfIncercarePreluare : public QDialog {
public:
    // parent: the collections window (the window stays above it).
    explicit TfIncercarePreluare(QWidget* parent);

    // Shows what the try found, in front, not modal.
    void showTrial(const collections::TakeoverTrial& trial);

    QLabel* LabelRezumat;
    // The noted collections: row of the workbook, AWB, AWB date, amount, note.
    QTableWidget* TabelNote;
    QPushButton* ButtonInchide;

private:
    int scaled(int designPixels) const;
};
