// What the collections-window tests share: a company database cloned from
// the reference template (collections_db_fixture.h), a data module whose
// conVek points at it, the window itself (real widgets on the offscreen
// platform), the message boxes it shows and the answers of its file dialog.
//
// A test class holds a Fixture for the whole case and brackets each test:
//   void initTestCase() { f_ = std::make_unique<Fixture>("colsomething"); }
//   void init() { f_->clearLog(); f_->begin(); }
//   void cleanup() { f_->end(); }
//   void cleanupTestCase() { f_.reset(); }
#pragma once

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QDate>
#include <QMouseEvent>
#include <QString>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "grid/data_grid.h"
#include "dateedit/date_edit.h"
#include "collections_db_fixture.h"
#include "spreadsheet/spreadsheet_view.h"
#include "session/u_dmCon.h"
#include "collections/u_fImportIncasariSameday.h"
#include "ui/ui.h"

namespace coltest {

// The boxes shown while it lives, instead of showing them; the regional
// settings of a Romanian workstation; a file dialog that answers what the
// test says (and counts how often it was opened).
class Screen {
public:
    Screen() {
        previousPresenter_ = ui::setMessagePresenter([this](const ui::MessageBox& b) { boxes.push_back(b); });
        previousAnswerer_ = ui::setQuestionAnswerer([this](const ui::MessageBox&) { return yes; });
        previousChooser_ = ui::setOpenFileChooser([this](QWidget*) -> std::optional<QString> {
            ++dialogs;
            if (onDialog) onDialog();
            return answer;
        });
    }
    ~Screen() {
        ui::setMessagePresenter(std::move(previousPresenter_));
        ui::setQuestionAnswerer(std::move(previousAnswerer_));
        ui::setOpenFileChooser(std::move(previousChooser_));
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // The texts of the boxes shown so far, "E: ", "W: ", "Q: " or "I: " before each.
    QStringList texts() const {
        QStringList out;
        for (const ui::MessageBox& b : boxes) {
            const QString kind = b.kind == ui::MessageBox::Kind::Error     ? QStringLiteral("E: ")
                                 : b.kind == ui::MessageBox::Kind::Warning ? QStringLiteral("W: ")
                                 : b.kind == ui::MessageBox::Kind::Question ? QStringLiteral("Q: ")
                                                                           : QStringLiteral("I: ");
            out << kind + b.text;
        }
        return out;
    }

    std::vector<ui::MessageBox> boxes;
    bool yes = false;                    // the answer to a question box ("Da" when true)
    std::optional<QString> answer;       // the dialog's choice; nullopt: cancelled
    std::function<void()> onDialog;      // runs while the dialog is "open"
    int dialogs = 0;

private:
    ui::MessagePresenter previousPresenter_;
    ui::QuestionAnswerer previousAnswerer_;
    ui::OpenFileChooser previousChooser_;
    RomanianRegional regional_;
};

// The window over a company database of its own: dm.conVek points at it.
struct Fixture : CompanyDb {
    explicit Fixture(std::string_view prefix) : CompanyDb(prefix) { pointAt(dm.conVek, company.name()); }

    // A test's start: a screen of its own up, then a new window.
    TfImportIncasariSameday& begin(QDate today = QDate(2024, 5, 10)) {
        end();
        screen = std::make_unique<Screen>();
        return newWindow(today);
    }
    // A test's end: the window gone, then the screen.
    void end() {
        window.reset();
        screen.reset();
    }

    // A new window, as program start creates it (hidden), with a clock.
    TfImportIncasariSameday& newWindow(QDate today = QDate(2024, 5, 10)) {
        window.reset();
        window = std::make_unique<TfImportIncasariSameday>(dm);
        window->setClock([today] { return today; });
        return *window;
    }

    // Empties what the tests write: the log, the receipts and allocations.
    void clearLog() { su.exec("truncate log_sameday_incasari; delete from doc_fin; delete from doc;"); }

    // The log opened from 2024-01-01 with one collection in it, the window
    // shown.
    void searchWithOneCollection() {
        insertLog(su, {"1ONB230000000001", "2024-02-01", "Cluj", 5});
        window->show();
        window->cxDateEditDataIncep->setDate(QDate(2024, 1, 1));
        QTest::mouseClick(window->ButtonCauta, Qt::LeftButton);
        QVERIFY(window->dsLogSamedayIncasari.active());
    }

    // "Alege fisier" pressed, the dialog answering the path.
    void takeOver(const QString& path) {
        screen->answer = path;
        QTest::mouseClick(window->ButtonAlegeFisier, Qt::LeftButton);
    }

    TdmCon dm;
    std::unique_ptr<Screen> screen;  // from begin() to end()
    std::unique_ptr<TfImportIncasariSameday> window;
};

// A click of the left mouse button in the middle of the widget, queued as
// the window system would deliver it.
inline void postClick(QWidget* w) {
    const QPointF local = QRectF(w->rect()).center();
    const QPointF global = w->mapToGlobal(local);
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, local, global, Qt::LeftButton,
                                                   Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, local, global, Qt::LeftButton,
                                                   Qt::NoButton, Qt::NoModifier));
}

// The text of a field of the query's current record ("" when NULL).
inline std::string current(const db::Query& q, const char* field) { return q.asString(field); }

}  // namespace coltest
