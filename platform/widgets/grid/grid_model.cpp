// The data grid's item model: what each cell of the view shows and how
// (styles resolved), and the header's captions and sort order.
#include "grid/internal/grid_model.h"

#include <QBrush>

#include "grid/internal/grid_core.h"

namespace grid {

namespace {

// Passes the byte count explicitly, so the whole std::string is converted, including any zero
// bytes inside it, rather than stopping at the first one.
QString fromUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

// The model stores nothing of its own: every answer is read from the core's engine at the moment
// of the call, so the core must outlive the model.
GridModel::GridModel(GridCore* core, QObject* parent) : QAbstractTableModel(parent), c(core) {}

// A flat table: only the invisible root has children, one per view row, with group rows and data
// rows counted alike.
int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(c->engine().viewRowCount());
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : c->columnCount();
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// Nothing happens between begin and end. The pair only tells attached views to drop what they know
// and read the engine again, so it has to follow any engine change that adds, removes or reorders
// view rows.
void GridModel::reset() {
    beginResetModel();
    endResetModel();
}

// Rows out of range and a grid without columns are ignored, so a caller may pass -1 when no row is
// focused. Otherwise every cell of that one row is announced as changed.
void GridModel::rowChanged(int viewRow) {
    if (viewRow < 0 || viewRow >= rowCount() || columnCount() == 0) return;
    emit dataChanged(index(viewRow, 0), index(viewRow, columnCount() - 1));
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const auto row = static_cast<size_t>(index.row());
    const auto col = static_cast<size_t>(index.column());
    const Engine& e = c->engine();
    const uint32_t entry = e.viewEntry(row);
    // A view entry with kGroupFlag set indexes groups() once the flag is masked off. Without the
    // flag it indexes visible(), which gives the record.
    const bool group = (entry & Engine::kGroupFlag) != 0;
    const Engine::Group* g = group ? &e.groups()[entry & ~Engine::kGroupFlag] : nullptr;
    switch (role) {
    case Qt::DisplayRole: {
        if (!group) return fromUtf8(e.displayText(col, e.visible()[entry]));
        // Only the first column of a group row has a caption. It joins the header of the grouped
        // column, the group's first record in that column and the record count, e.g. "Status: Open
        // (12)".
        if (col != 0) return QString();
        const size_t gc = e.grouping()[g->level].column;
        return c->headerText(static_cast<int>(gc)) + QStringLiteral(": ") +
               fromUtf8(e.displayText(gc, e.visible()[g->first])) + QStringLiteral(" (") +
               QString::number(g->count) + QStringLiteral(")");
    }
    // Colours and font depend on the row alone: dataLook picks the focused-row, group or
    // alternating style, so every cell of a row looks the same.
    case Qt::BackgroundRole: return QBrush(c->dataLook(index.row()).background);
    case Qt::ForegroundRole: return QBrush(c->dataLook(index.row()).text);
    case Qt::FontRole: return c->dataLook(index.row()).font;
    case Qt::TextAlignmentRole:
        // Numeric data columns are right-aligned. Group rows are always left-aligned.
        return static_cast<int>((!group && e.isNumeric(col) ? Qt::AlignRight : Qt::AlignLeft) |
                                Qt::AlignVCenter);
    // Group rows report -1. Data rows report their record from visible().
    case RecordRole: return static_cast<qlonglong>(group ? -1 : e.visible()[entry]);
    case GroupRowRole: return group;
    case GroupLevelRole: return group ? QVariant(static_cast<int>(g->level)) : QVariant();
    case GroupExpandedRole: return group ? QVariant(g->expanded) : QVariant();
    case GroupCountRole: return group ? QVariant(static_cast<qlonglong>(g->count)) : QVariant();
    // This is non-zero only on the focused cell. It gives how many leading characters the painter
    // highlights for the incremental search.
    case IncSearchLengthRole:
        return index.row() == c->focusedRow() && index.column() == c->focusedColumn()
                   ? static_cast<int>(c->incSearchText().size())
                   : 0;
    // When the incSearch style sets no background, the palette's Highlight is used instead. The
    // foreground below keeps look()'s defaults.
    case IncSearchBackgroundRole: {
        CellLook l = c->look(c->sheet().incSearch);
        if (!c->sheet().incSearch || !c->sheet().incSearch->background)
            l.background = c->grid().palette().color(QPalette::Highlight);
        return l.background;
    }
    case IncSearchForegroundRole: return c->look(c->sheet().incSearch).text;
    default: return {};
    }
}

// Only horizontal sections that exist are answered. The look is resolved once for every role, with
// Button and ButtonText filling in what the header style leaves unset.
QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    CellLook l = c->look(c->sheet().header);
    if (!c->sheet().header || !c->sheet().header->background)
        l.background = c->grid().palette().color(QPalette::Button);
    if (!c->sheet().header || !c->sheet().header->textColor)
        l.text = c->grid().palette().color(QPalette::ButtonText);
    switch (role) {
    case Qt::DisplayRole: return c->headerText(section);
    case Qt::BackgroundRole: return QBrush(l.background);
    case Qt::ForegroundRole: return QBrush(l.text);
    case Qt::FontRole: return l.font;
    // Returns -1 for every section except the engine's sort column, and a Qt::SortOrder value as
    // an int for that one; HeaderBar compares against these.
    case SortOrderRole: {
        const auto sc = c->engine().sortColumn();
        if (!sc || static_cast<int>(*sc) != section) return -1;
        return c->engine().sortOrder() == SortOrder::Ascending ? static_cast<int>(Qt::AscendingOrder)
                                                             : static_cast<int>(Qt::DescendingOrder);
    }
    default: return {};
    }
}

}  // namespace grid
