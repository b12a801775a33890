/*
 * Keeps the loaded workbook and shows one worksheet at a time through a SheetTableModel in a
 * QTableView, with a QTabBar of sheet names below it. setWorkbook clears, takes ownership, fills
 * the tabs with signals blocked and activates sheet 0. A tab click goes through tabChosen to
 * setActiveSheet, which points the model at the sheet, scrolls to the top, syncs the tab and emits
 * activeSheetChanged only on a real change. The model holds a raw pointer into the workbook, so
 * each path that drops the workbook first sets the model's sheet to nullptr.
 */
#include "spreadsheet/spreadsheet_view.h"

#include <stdexcept>

#include <QHeaderView>
#include <QSignalBlocker>
#include <QTabBar>
#include <QItemSelectionModel>
#include <QTableView>
#include <QVBoxLayout>

#include "spreadsheet/internal/sheet_table_model.h"

namespace spreadsheet {

SpreadsheetView::SpreadsheetView(QWidget* parent)
    : QWidget(parent),
      model_(new SheetTableModel(this)),
      table_(new QTableView(this)),
      tabs_(new QTabBar(this)) {
    table_->setModel(model_);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setWordWrap(false);
    table_->setCornerButtonEnabled(true);
    // Rows of one height: the view then never measures rows it does not show.
    QHeaderView* rows = table_->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // The row height is taken once, from the table's font at construction: font height plus 6
    // pixels.
    rows->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    rows->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);

    tabs_->setShape(QTabBar::RoundedSouth);
    tabs_->setExpanding(false);
    tabs_->setDocumentMode(true);
    tabs_->setUsesScrollButtons(true);
    connect(tabs_, &QTabBar::currentChanged, this, &SpreadsheetView::tabChosen);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(table_, 1);
    layout->addWidget(tabs_, 0, Qt::AlignLeft);
    // Focus given to the view goes on to the table.
    setFocusProxy(table_);
}

SpreadsheetView::~SpreadsheetView() {
    // The model points into the workbook, which goes before the child widgets.
    model_->setSheet(nullptr, settings_);
}

void SpreadsheetView::setWorkbook(std::unique_ptr<xlsx::Workbook> workbook) {
    // clear() runs first. A null workbook therefore leaves the view empty, and the old workbook is
    // freed only after the model has stopped pointing into it.
    clear();
    if (!workbook) return;
    // The settings are captured once per workbook and passed to the model on every sheet change.
    settings_ = regional::current();
    workbook_ = std::move(workbook);
    {
        // Blocked so that adding the first tab does not emit currentChanged and activate a sheet
        // through tabChosen. The explicit setActiveSheet(0) below activates it exactly once.
        const QSignalBlocker blocker(tabs_);
        for (size_t i = 0; i < workbook_->sheetCount(); ++i)
            tabs_->addTab(QString::fromStdString(workbook_->sheet(i).name()));
    }
    if (workbook_->sheetCount() > 0) setActiveSheet(0);
}

void SpreadsheetView::clear() {
    model_->setSheet(nullptr, settings_);
    {
        const QSignalBlocker blocker(tabs_);
        while (tabs_->count() > 0) tabs_->removeTab(tabs_->count() - 1);
    }
    workbook_.reset();
    // After this, active_ is 0 while the model has no sheet. A later setActiveSheet(0) still
    // counts as a change and emits.
    active_ = 0;
}

void SpreadsheetView::setActiveSheet(size_t index) {
    if (!workbook_ || index >= workbook_->sheetCount())
        throw std::out_of_range("The workbook has no worksheet " + std::to_string(index + 1) + ".");
    // A change is a different index, or any index while no sheet is shown. For example,
    // setActiveSheet(0) right after setWorkbook emits, but calling it again emits nothing.
    const bool changed = index != active_ || model_->sheet() == nullptr;
    active_ = index;
    model_->setSheet(&workbook_->sheet(index), settings_);
    table_->scrollToTop();
    {
        // Blocked so that setCurrentIndex does not call tabChosen and re-enter setActiveSheet.
        const QSignalBlocker blocker(tabs_);
        tabs_->setCurrentIndex(static_cast<int>(index));
    }
    if (changed) emit activeSheetChanged(static_cast<int>(index));
}

void SpreadsheetView::selectCell(int row, int column) {
    // The model's index() returns an invalid index for a row or column out of range, so such a
    // call changes nothing.
    const QModelIndex cell = model_->index(row, column);
    if (!cell.isValid()) return;
    table_->setCurrentIndex(cell);
    // ClearAndSelect drops any earlier selection, leaving this cell as the only selected one.
    table_->selectionModel()->select(cell, QItemSelectionModel::ClearAndSelect);
    table_->scrollTo(cell);
}

const xlsx::Sheet* SpreadsheetView::activeSheetPtr() const {
    return model_->sheet();
}

void SpreadsheetView::tabChosen(int index) {
    // A negative index (no current tab) and any index past the workbook are ignored, so
    // setActiveSheet never throws from inside the tab bar's signal.
    if (index >= 0 && workbook_ && static_cast<size_t>(index) < workbook_->sheetCount())
        setActiveSheet(static_cast<size_t>(index));
}

}  // namespace spreadsheet
