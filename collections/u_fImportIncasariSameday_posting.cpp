// Posting of collections: the window's side. The rules (what is posted, the
// messages, the refreshes, the held connection) are collections::Posting's;
// here are the widgets of a run over all collections.
//
// While each posting of a run is on the server the pending window messages
// are processed, so the window shows how far the run has come and "Opreste"
// ends the run before the next posting; the window's work overlaps the
// server's. The grid's data does not change during a run (the
// log is not re-read between postings): only the focus moves. The window
// repaints at most ten times a second, and then only what changed since its
// last repaint (the grid's body as the focus moved, its scroll bar and
// navigator, the progress text), never the filter row, the headers or the
// other controls; the messages themselves (the clicks on "Opreste" among
// them) are still processed after every posting. During a
// run the controls that would move the focus, re-read the log or start
// another run are disabled; they come back when the run ends, on every path.
#include "collections/u_fImportIncasariSameday.h"

#include "collections/rules/posting.h"
#include "grid/data_grid.h"
#include "dateedit/date_edit.h"
#include "session/u_dmCon.h"
#include "ui/busy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr const char* kRunObjectName = "postingRun";

// The state of a posting run over all collections: alive for the run's
// length, a child of the window so a second press finds it. Restores the
// window's controls when it goes, whatever ended the run.
class PostingRun : public QObject {
public:
    explicit PostingRun(TfImportIncasariSameday& w) : QObject(&w), w_(w) {
        setObjectName(QString::fromLatin1(kRunObjectName));
        held_ = {w.ButtonImportaIncasarea, w.ButtonImportaToateIncasarile, w.ButtonAlegeFisier,
                 w.ButtonCauta, w.cxDateEditDataIncep, w.cxGrid1};
        for (QWidget* c : held_) {
            wasEnabled_.push_back(c->isEnabled());
            c->setEnabled(false);
        }
        stopConnection_ = connect(w.ButtonOpreste, &QPushButton::clicked, this, [this] {
            stopRequested_ = true;
            w_.ButtonOpreste->setEnabled(false);
        });
        w.ButtonOpreste->setEnabled(true);
        w.ButtonOpreste->show();
        w.LabelProgres->clear();
        w.LabelProgres->show();
        w.installEventFilter(this);
        sinceRepaint_.start();
    }
    ~PostingRun() override {
        disconnect(stopConnection_);
        w_.removeEventFilter(this);
        for (size_t i = 0; i < held_.size(); ++i)
            if (held_[i]) held_[i]->setEnabled(wasEnabled_[i]);
        w_.ButtonOpreste->hide();
        w_.LabelProgres->hide();
        // What changed since the last repaint is painted with the next one.
        QCoreApplication::postEvent(&w_, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    }
    PostingRun(const PostingRun&) = delete;
    PostingRun& operator=(const PostingRun&) = delete;

    bool stopRequested() const { return stopRequested_; }

    // After a posting: how far the run has come, shown with the next repaint.
    void afterPosting(long long row, long long rows, long long posted) {
        row_ = row;
        rows_ = rows;
        posted_ = posted;
    }

    // While a posting runs on the server: the pending messages are
    // processed; the progress is shown and what changed is repainted at the
    // first posting and then when the last repaint is 100 ms old.
    void whilePosting() {
        const bool repaint = !repainted_ || sinceRepaint_.elapsed() >= 100;
        repainted_ = true;
        if (repaint) showProgress(row_, rows_, posted_);
        QCoreApplication::processEvents();
        if (repaint) {
            // The window paints the parts marked dirty since its last paint:
            // the rows whose focus changed, the scroll bar, the navigator's
            // record number, the progress text; not the whole grid.
            repainting_ = true;
            QEvent paintNow(QEvent::UpdateRequest);
            QCoreApplication::sendEvent(&w_, &paintNow);
            repainting_ = false;
            sinceRepaint_.restart();
        }
    }

    void showProgress(long long row, long long rows, long long posted) {
        w_.LabelProgres->setText(QStringLiteral("Randul %1 din %2, incasari importate: %3")
                                     .arg(row)
                                     .arg(rows)
                                     .arg(posted));
    }

protected:
    // Between two repaints the window's requests to paint itself wait: the
    // parts marked dirty add up and are painted together by the next repaint
    // of whilePosting, or by the one posted when the run ends.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &w_ && event->type() == QEvent::UpdateRequest && !repainting_) return true;
        return QObject::eventFilter(watched, event);
    }

private:
    TfImportIncasariSameday& w_;
    bool repainting_ = false;
    std::vector<QPointer<QWidget>> held_;
    std::vector<bool> wasEnabled_;
    QMetaObject::Connection stopConnection_;
    QElapsedTimer sinceRepaint_;
    bool repainted_ = false;
    long long row_ = 0, rows_ = 0, posted_ = 0;
    bool stopRequested_ = false;
};

// The posting's view of the window: the grid's shown rows, the busy window
// and the run's widgets.
class PostingScreen : public collections::ShownRows, public collections::PostingSink {
public:
    explicit PostingScreen(TfImportIncasariSameday& w) : w_(w), holds_(w) {}

    long long count() const override { return w_.cxGrid1DBTableView1->filteredRecordCount(); }
    void focusFirst() override { w_.cxGrid1DBTableView1->focusFirstRow(); }
    void focusNext() override { w_.cxGrid1DBTableView1->focusNextRow(); }

    void busy(bool on) override { holds_.busy(on); }
    void walkBegins() override { run_.emplace(w_); }
    void walkEnds() override { run_.reset(); }
    void posted(long long row, long long rows, long long posted) override {
        if (row == 0) run_->showProgress(0, rows, 0);
        run_->afterPosting(row, rows, posted);
    }
    void whilePosting() override { run_->whilePosting(); }
    bool stopRequested() override { return run_->stopRequested(); }

private:
    TfImportIncasariSameday& w_;
    ui::BusyHolds holds_;
    std::optional<PostingRun> run_;
};

}  // namespace

void TfImportIncasariSameday::ButtonImportaIncasareaClick() {
    PostingScreen screen(*this);
    collections::Posting(dsLogSamedayIncasari, o_generare_incasare_awb_sameday, dm_.glUser.toStdString(), screen)
        .postCurrent();
}

void TfImportIncasariSameday::ButtonImportaToateIncasarileClick() {
    // One run at a time: the buttons are disabled during a run, but a click
    // queued before that must not start a second walk.
    if (findChild<QObject*>(QString::fromLatin1(kRunObjectName), Qt::FindDirectChildrenOnly)) return;
    PostingScreen screen(*this);
    collections::Posting(dsLogSamedayIncasari, o_generare_incasare_awb_sameday, dm_.glUser.toStdString(), screen)
        .postAll(screen);
}
