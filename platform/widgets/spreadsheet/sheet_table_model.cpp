/*
 * Serves a worksheet to a Qt view on demand. Row and column counts come from the sheet's last row
 * and last column. data() builds a cell's text through the sheet, with the stored regional
 * settings, only for the index the view asks about. setSheet wraps each change of sheet or
 * settings in a model reset, so views drop every index they had.
 */
#include "spreadsheet/internal/sheet_table_model.h"

#include "ui/plain_text.h"

#include <algorithm>

namespace spreadsheet {

SheetTableModel::SheetTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void SheetTableModel::setSheet(const xlsx::Sheet* sheet, const regional::Settings& settings) {
    beginResetModel();
    sheet_ = sheet;
    settings_ = settings;
    endResetModel();
}

int SheetTableModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || sheet_ == nullptr) return 0;
    // A last row below 0 gives 0 rows rather than a negative count; columnCount clamps the same
    // way.
    return std::max(sheet_->lastRow() + 1, 0);
}

int SheetTableModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid() || sheet_ == nullptr) return 0;
    return std::max(sheet_->lastColumn() + 1, 0);
}

QVariant SheetTableModel::data(const QModelIndex& index, int role) const {
    if (sheet_ == nullptr || !index.isValid()) return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        // A cell the sheet does not hold gives no value, so the view draws it blank and no text is
        // built for it.
        if (!sheet_->hasCell(index.row(), index.column())) return {};
        // A report's text, shown as text: the view draws it plain, a tooltip
        // would take markup for markup (and load its images).
        const QString text = QString::fromStdString(sheet_->text(index.row(), index.column(), settings_));
        return role == Qt::ToolTipRole ? ui::plainToolTip(text) : ui::shownText(text);
    }
    return {};
}

QVariant SheetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || section < 0) return {};
    if (orientation == Qt::Horizontal) return columnName(section);
    // Rows are numbered from 1 in the vertical header: section 0 shows "1".
    return QString::number(section + 1);
}

Qt::ItemFlags SheetTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QString SheetTableModel::columnName(int column) {
    QString name;
    // Bijective base 26 built from the right. For column 27, n = 28 gives (27 % 26) = 1, which is
    // 'B'; then n = 27 / 26 = 1 gives 'A', so the result is "AB". A negative column starts with n
    // <= 0 and returns "".
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(static_cast<char16_t>(u'A' + (n - 1) % 26)));
    return name;
}

}  // namespace spreadsheet
