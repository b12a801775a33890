// A window busy with a long step (loading a workbook, a statement on the
// database, writing a file): it takes no input and the busy cursor shows.
// Input that arrived meanwhile is dropped when the step ends, not delivered
// late.
#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

namespace ui {

// The window is busy for the life of one of these: neither it nor any control
// on it takes input (other windows, its own child windows among them, do).
// Holds nest; the outermost one, when it goes, drops the input that arrived
// and restores the window and the cursor. The window outlives its holds.
class BusyHold {
public:
    explicit BusyHold(QWidget& window);
    ~BusyHold();
    BusyHold(const BusyHold&) = delete;
    BusyHold& operator=(const BusyHold&) = delete;

    // Whether a hold on the window lives.
    static bool isBusy(const QWidget& window);

private:
    class Filter;
    // A child of the window: the input filter and the count of holds.
    QPointer<Filter> filter_;
};

// Holds for a caller that says busy(true) when a step begins and busy(false)
// when it ends (the rules tell their screens so): each true takes a hold,
// each false lets the latest one go; what is still held goes with this.
class BusyHolds {
public:
    explicit BusyHolds(QWidget& window);
    ~BusyHolds();
    BusyHolds(const BusyHolds&) = delete;
    BusyHolds& operator=(const BusyHolds&) = delete;

    void busy(bool on);

private:
    QWidget& window_;
    std::vector<std::unique_ptr<BusyHold>> holds_;
};

}  // namespace ui
