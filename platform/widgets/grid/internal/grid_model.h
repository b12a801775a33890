// The data grid's item model (DataGrid::model()): the view's rows and the
// columns as added, with the roles of data_grid.h, over the core.
#pragma once

#include <QAbstractTableModel>

namespace grid {

class GridCore;

class GridModel : public QAbstractTableModel {
public:
    GridModel(GridCore* core, QObject* parent);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void reset();
    void rowChanged(int viewRow);

private:
    GridCore* c;
};

}  // namespace grid
