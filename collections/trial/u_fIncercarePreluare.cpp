/*
 * Lays out the non-modal try window: a wrapped, selectable plain-text summary above a read-only
 * table of noted collections, and a close button. showTrial refills both from a TakeoverTrial each
 * time, so one dialog serves every try. Sizes are design pixels scaled by the screen's logical
 * DPI.
 */
#include "collections/trial/u_fIncercarePreluare.h"

#include "collections/rules/takeover_trial.h"
#include "regional/regional.h"
#include "ui/design.h"
#include "ui/plain_text.h"
#include "ui/ui.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <iterator>
#include <string>

namespace {

// Sizes in pixels at 96 dpi.
constexpr int kWidth = 900;
constexpr int kHeight = 420;

struct Column {
    const char* caption;
    int width;
};
// The five columns follow the order in which showTrial fills them. The stretched last column takes
// any width left over.
constexpr Column kColumns[] = {{"Rand", 50}, {"AWB", 130}, {"Data AWB", 80}, {"Suma ramburs", 95}, {"Nota", 480}};

// A cell of the list, as text; a long one whole in its tooltip.
QTableWidgetItem* cell(const std::string& text, bool number = false) {
    const QString shown = QString::fromStdString(text);
    auto* item = new QTableWidgetItem(ui::shownText(shown));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    // Number cells are right-aligned and get no tooltip. Text cells carry their whole text as a
    // plain tooltip, for notes too long for the column.
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    else
        item->setToolTip(ui::plainToolTip(shown));
    return item;
}

}  // namespace

TfIncercarePreluare::TfIncercarePreluare(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fIncercarePreluare"));
    setWindowTitle(QStringLiteral("Incercare preluare"));
    setFont(ui::designFont(QStringLiteral("Segoe UI"), 9));
    ui::useButtonFace(this);
    setModal(false);
    // At 144 dpi, for example, 900 by 420 becomes 1350 by 630.
    resize(scaled(kWidth), scaled(kHeight));

    LabelRezumat = new QLabel(this);
    LabelRezumat->setObjectName(QStringLiteral("LabelRezumat"));
    // Plain text keeps file names and notes from being read as markup.
    LabelRezumat->setTextFormat(Qt::PlainText);
    LabelRezumat->setWordWrap(true);
    LabelRezumat->setTextInteractionFlags(Qt::TextSelectableByMouse);

    TabelNote = new QTableWidget(0, static_cast<int>(std::size(kColumns)), this);
    TabelNote->setObjectName(QStringLiteral("TabelNote"));
    TabelNote->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TabelNote->setSelectionBehavior(QAbstractItemView::SelectRows);
    TabelNote->verticalHeader()->hide();
    TabelNote->horizontalHeader()->setStretchLastSection(true);
    for (int i = 0; i < TabelNote->columnCount(); ++i) {
        TabelNote->setHorizontalHeaderItem(i, new QTableWidgetItem(QLatin1String(kColumns[i].caption)));
        TabelNote->setColumnWidth(i, scaled(kColumns[i].width));
    }

    ButtonInchide = ui::button(this, "ButtonInchide", QStringLiteral("Inchide"), QRect(0, 0, scaled(75), scaled(25)));
    ButtonInchide->setFixedSize(scaled(75), scaled(25));
    // reject hides the dialog, just as Esc does.
    connect(ButtonInchide, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(scaled(8), scaled(8), scaled(8), scaled(8));
    layout->setSpacing(scaled(6));
    layout->addWidget(LabelRezumat);
    layout->addWidget(TabelNote, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonInchide);
    layout->addLayout(buttons);
}

// The result is rounded to the nearest pixel, e.g. 75 at 120 dpi gives 93.75, which becomes 94.
int TfIncercarePreluare::scaled(int designPixels) const { return qRound(designPixels * logicalDpiX() / 96.0); }

void TfIncercarePreluare::showTrial(const collections::TakeoverTrial& trial) {
    const regional::Settings settings = regional::current();
    LabelRezumat->setText(ui::shownText(QString::fromStdString(collections::trialSummaryText(trial, settings))));
    // clearContents deletes the previous try's items, and setRowCount then sizes the table for
    // this try.
    TabelNote->clearContents();
    TabelNote->setRowCount(static_cast<int>(trial.noted.size()));
    for (int row = 0; row < TabelNote->rowCount(); ++row) {
        const collections::NotedRow& n = trial.noted[static_cast<size_t>(row)];
        TabelNote->setItem(row, 0, cell(std::to_string(n.sheetRow), true));
        TabelNote->setItem(row, 1, cell(n.awb));
        TabelNote->setItem(row, 2, cell(n.dataAwb));
        TabelNote->setItem(row, 3, cell(n.suma, true));
        TabelNote->setItem(row, 4, cell(n.nota));
    }
    // With no noted rows, the table is hidden and only the summary remains.
    TabelNote->setVisible(!trial.noted.empty());
    ui::fitToScreen(this);
    show();
    // raise and activateWindow bring a dialog that is already open in front again.
    raise();
    activateWindow();
}
