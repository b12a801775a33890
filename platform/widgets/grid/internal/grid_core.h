// Inside of grid::DataGrid: GridCore, the state the widget and its parts share.
//
// DataGrid (the facade, data_grid.cpp and data_grid_view.cpp) owns the core
// and reaches all of it. The parts (grid_parts.h) see only the public face
// below: the rows as the engine orders them (read-only), the columns'
// settings, the sizes and looks, the focus, and the operations a part starts
// (move the focus, search, filter, sort); anything else they ask of the grid's
// own interface (grid()).
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>
#include <vector>

#include "db/db.h"
#include "grid/data_grid.h"
#include "grid/grid_style.h"
#include "grid/internal/grid_engine.h"

namespace grid {

class GridModel;
class GroupByBox;
class GridArea;
class HeaderBar;
class FilterRow;
class FooterBar;
class FilterBox;
class NavigatorBar;

// What a resolved style gives a cell.
struct CellLook {
    QColor background;
    QColor text;
    QFont font;
};

class GridCore {
public:
    explicit GridCore(DataGrid* owner);
    ~GridCore();
    GridCore(const GridCore&) = delete;
    GridCore& operator=(const GridCore&) = delete;

    DataGrid& grid() const { return *q_; }
    // The rows as the view shows them (sorted, filtered, grouped).
    const Engine& engine() const { return engine_; }
    GridModel& model() const { return *model_; }
    GroupByBox& groupByBox() const { return *groupBox_; }

    // Columns, by the index they were added with.
    int columnCount() const { return static_cast<int>(cols_.size()); }
    const QString& columnField(int column) const { return cols_[static_cast<size_t>(column)].field; }
    QString headerText(int column) const;   // the caption, or the field name
    bool isSumColumn(int column) const { return cols_[static_cast<size_t>(column)].sum; }
    // Logical columns at each visual position (grouped ones included).
    const std::vector<int>& visualOrder() const { return visual_; }
    int visualPosition(int column) const;   // visualOrder().size() when not there
    int previewColumn() const { return previewCol_; }

    // Geometry, in device pixels (grid_geometry.cpp).
    int px(int at96) const;
    int indicatorWidth() const;
    int rowHeight() const;      // a row of the view: its cells and its preview line
    int cellHeight() const;     // the cells of a row
    int previewHeight() const;  // 0 without a preview column
    int headerHeight() const;
    int indentWidth() const;
    int groupIndent() const;   // width of the indentation before the columns
    struct Geo {
        int column;
        int x;       // from the start of the columns area, before scrolling
        int width;
    };
    std::vector<Geo> shownColumns() const;   // visual order, grouped columns left out
    int contentWidth() const;
    int xOrigin() const;   // where content x 0 lands in a part's coordinates
    int firstRow() const;  // top view row shown
    int pageRows() const;  // rows that fit in the viewport

    // Styles resolved to what is painted; unset values come from the grid
    // (grid_look.cpp).
    const StyleSheet& sheet() const { return sheet_; }
    CellLook look(const std::optional<Style>& style) const;
    CellLook dataLook(int viewRow) const;
    CellLook previewLook() const;

    // The focus.
    int focusedRow() const { return focusedRow_; }
    int focusedColumn() const { return focusedCol_; }
    bool hasFocus() const { return hasFocus_; }
    const QString& incSearchText() const { return incSearch_; }
    long dataIndexOfFocus() const;   // index in engine().visible() of the focused data row
    // The navigator's text with the given position: "Inregistrarea 5 din 12".
    QString infoTextAt(const QString& position) const;

    // What the parts start.
    void setFocus(int viewRow, bool moveQuery);
    void focusColumn(int column);       // a click on a cell of another column
    void enterRowsAt(int column);       // from a filter editor: the rows take the focus
    void nextCell();
    void incSearchKey(const QString& text);
    bool shortenIncSearch();            // false when there is no search
    bool endIncSearch();                // false when there is no search
    void filterEdited(int column, const QString& text);
    void toggleSort(int column, bool clear);
    void layoutParts();
    void columnsScrolled();             // the parts that follow the columns

private:
    friend class DataGrid;

    struct Col {
        QString field;
        QString header;   // as given; "" shows the field name
        int width96 = 0;
        int width = 0;    // device pixels
        QString format;
        bool sum = false;
    };

    int filterRowHeight() const;
    int footerHeight() const;
    bool isShown(int column) const;
    QFont scaled(const QFont& f) const;

    void attach(db::Query* query);
    void onQueryEvent(db::Query::Event e);
    void reloadRows();
    void focusRecord(long record, bool moveQuery);
    bool focusVisibleIndex(size_t index);
    void ensureVisible(int viewRow);
    void updateSums();
    void updateParts();
    // The record the focus stands on (a group row: its first record), -1 when none.
    long anchorRecord() const;
    // The view row that shows a visible record without expanding anything.
    int rowWithoutExpanding(size_t index) const;
    // Focus after the rows changed: the anchor's row when it is still shown,
    // else the first row, else none.
    void refocus(long anchor);
    // After the order of the rows changed (sort, grouping, regional texts).
    void refocusAfterReorder(long anchor);
    int countColumn() const;   // where the footer shows the record count

    DataGrid* q_;
    std::vector<Col> cols_;
    std::vector<int> visual_;   // logical column at each visual position
    Engine engine_;
    db::Query* query_ = nullptr;
    int listener_ = 0;
    StyleSheet sheet_;
    int focusedRow_ = -1;
    int focusedCol_ = 0;
    long lastRecord_ = -1;
    bool syncing_ = false;
    QString incSearch_;
    double scale_ = 1.0;
    std::vector<double> sums_;   // per column, when `sum`
    bool hasFocus_ = false;
    int previewCol_ = -1;   // column shown in each row's preview line, -1 for none
    DataGrid::RowMarker rowMarker_;   // grid_computed.cpp

    GridModel* model_ = nullptr;
    GroupByBox* groupBox_ = nullptr;
    GridArea* area_ = nullptr;
    HeaderBar* header_ = nullptr;
    FilterRow* filterRow_ = nullptr;
    FooterBar* footer_ = nullptr;
    FilterBox* filterBox_ = nullptr;
    NavigatorBar* nav_ = nullptr;
};

}  // namespace grid
