// The parts the data grid is made of, each a widget over the core's face
// (grid_core.h), each in a source of its own: the group-by box
// (group_by_box.cpp), the rows (grid_area.cpp), the header (header_bar.cpp),
// the filter row (filter_row.cpp), the footer (footer_bar.cpp), the filter
// box (filter_box.cpp) and the navigator (navigator_bar.cpp).
#pragma once

#include <QAbstractScrollArea>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

#include <vector>

#include "grid/internal/grid_core.h"

class QPainter;

namespace grid {

class GroupByBox : public QWidget {
public:
    GroupByBox(GridCore* core, QWidget* parent);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    void setDropHint(bool on);
    static QString hintText();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    QRect chipRect(int level) const;
    int chipAt(const QPoint& p) const;
    GridCore* c;
    bool dropHint_ = false;
    int pressLevel_ = -1;
    QPoint pressPos_;
    bool dragging_ = false;
};

class GridArea : public QAbstractScrollArea {
public:
    GridArea(GridCore* core, QWidget* parent);
    void updateScrollBars();
    void setMargins(int top, int bottom) { setViewportMargins(0, top, 0, bottom); }
    int rowAt(int y) const;       // view row under a viewport y, -1 when none
    int columnAt(int x) const;    // column under a viewport x, -1 when none

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    void paintGroupRow(QPainter& p, int viewRow, int y, int right);
    void paintDataRow(QPainter& p, int viewRow, int y);
    void paintRowMark(QPainter& p, int viewRow, const QRect& indicator);   // grid_computed.cpp
    GridCore* c;
};

class HeaderBar : public QWidget {
public:
    HeaderBar(GridCore* core, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    int sectionAt(int x) const;       // index into shownColumns(), -1 when none
    int edgeAt(int x) const;          // index whose right edge is under x, -1 when none
    int insertPosAt(int x) const;     // visual position a dragged column would take
    GridCore* c;
    int resizing_ = -1;               // logical column being resized
    int resizeStartX_ = 0;
    int resizeStartW_ = 0;
    int pressed_ = -1;                // logical column pressed
    QPoint pressPos_;
    bool dragging_ = false;
    int dropX_ = -1;                  // insertion marker, -1 when none
};

class FilterRow : public QWidget {
public:
    FilterRow(GridCore* core, QWidget* parent);
    void addEditor(int column);
    QLineEdit* editor(int column) const;   // null before the column has one
    void layoutEditors();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    GridCore* c;
    std::vector<QLineEdit*> editors_;   // per column; children of the cells
};

class FooterBar : public QWidget {
public:
    FooterBar(GridCore* core, QWidget* parent);
    // Where a column's footer text is drawn (DataGrid::footerTextRect).
    QRect footerTextRect(const GridCore::Geo& g, const QString& text, const QFontMetrics& fm) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    GridCore* c;
};

class FilterBox : public QWidget {
public:
    FilterBox(GridCore* core, QWidget* parent);
    void refresh();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    GridCore* c;
    QToolButton* clear_;
    QLabel* text_;
};

class NavigatorBar : public QWidget {
public:
    NavigatorBar(GridCore* core, QWidget* parent);
    void refresh();

private:
    GridCore* c;
    QToolButton* first_;
    QToolButton* priorPage_;
    QToolButton* prior_;
    QToolButton* next_;
    QToolButton* nextPage_;
    QToolButton* last_;
    QLabel* info_;
    void fitInfo();
    QString fittedCount_;
    QFont fittedFont_;
};

}  // namespace grid
