/*
 * A dialog window lists the take-over history in a grid bound to its own query. It can take back a
 * chosen take-over, and a label beside the buttons shows totals that are recomputed from the shown
 * records each time the grid's view changes. FormOpen opens or refreshes the query before showing
 * the window; a failure closes the query, hides the window and rethrows as a wpv::Error.
 * historyTotal counts files by SHA-256, so repeated take-overs of one file add their rows and sum
 * only once. TakeBackScreen routes the take-back's questions and messages to the ui helpers and
 * marks the window busy while the take-back runs.
 */
#include "collections/history/u_fIstoricPreluari.h"

#include "collections/rules/takeback.h"
#include "collections/rules/takeover_record.h"
#include "error/error.h"
#include "error/innermost.h"
#include "grid/data_grid.h"
#include "regional/regional.h"
#include "session/u_dmCon.h"
#include "ui/busy.h"
#include "ui/design.h"
#include "ui/handler.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <string>
#include <unordered_set>

namespace {

// Sizes in pixels at 96 dpi.
constexpr int kWidth = 1100;
constexpr int kHeight = 420;

// The take-back's boxes over the history, which is busy while it runs.
class TakeBackScreen : public collections::TakeBackScreen {
public:
    // The busy holds are bound to the window passed in, here the history itself.
    explicit TakeBackScreen(QWidget& window) : holds_(window) {}
    bool confirm(const std::string& question) override { return ui::askYesNo(QString::fromStdString(question)); }
    void inform(const std::string& text) override { ui::showInfo(QString::fromStdString(text)); }
    void warn(const std::string& text) override { ui::showWarning(QString::fromStdString(text)); }
    void busy(bool on) override { holds_.busy(on); }

private:
    ui::BusyHolds holds_;
};

}  // namespace

HistoryTotal historyTotal(const db::Query& record, const std::vector<uint32_t>& records) {
    HistoryTotal t;
    // With the query not open, every count stays zero.
    if (!record.active()) return t;
    const db::Column& sha = record.column("sha256");
    const db::Column& rows = record.column("randuri");
    const db::Column& sum = record.column("suma_ramburs");
    const db::Column& takenBack = record.column("data_anulare");
    std::unordered_set<std::string_view> seen;
    for (uint32_t r : records) {
        // Every shown record counts as a take-over, including those taken back.
        ++t.takeovers;
        // A take-over taken back left nothing; a record of an older release
        // has no SHA-256: a file of its own.
        if (!takenBack.isNull(r)) continue;
        // Only the first record of a hash counts, so its rows and sum are used and later ones are
        // skipped. For example, records A (hash x), B (hash x) and C (no hash) give 3 take-overs
        // and 2 files.
        if (!sha.isNull(r) && !seen.insert(sha.text(r)).second) continue;
        ++t.files;
        // NULL rows or a NULL sum add 0.
        t.rows += rows.isNull(r) ? 0 : rows.integer(r);
        t.sum += sum.isNull(r) ? 0 : sum.number(r);
    }
    return t;
}

QString historyTotalText(const HistoryTotal& t) {
    const regional::Settings s = regional::current();
    // Counts are turned into decimal digits and then given the regional grouping with no decimals;
    // the sum gets two decimals.
    return QStringLiteral("Fisiere diferite: %1 (din %2 preluari) - randuri: %3, total %4; fiecare fisier socotit o "
                          "data")
        .arg(QString::fromStdString(regional::formatDecimal(std::to_string(t.files), 0, s)),
             QString::fromStdString(regional::formatDecimal(std::to_string(t.takeovers), 0, s)),
             QString::fromStdString(regional::formatDecimal(std::to_string(t.rows), 0, s)),
             QString::fromStdString(regional::formatFixed(t.sum, 2, s)));
}

TfIstoricPreluari::TfIstoricPreluari(TdmCon& dm, QWidget* parent, db::Query* log)
    : QWidget(parent, Qt::Dialog),
      dsLogSamedayPreluari("dsLogSamedayPreluari", dm.conVek, collections::historyStatement(),
                           collections::historyColumns(), {"id"}),
      o_sameday_preluare_anulare(dm.conVek),
      dm_(dm),
      log_(log) {
    setObjectName(QStringLiteral("fIstoricPreluari"));
    setWindowTitle(QStringLiteral("Istoric preluari"));
    setFont(ui::designFont(QStringLiteral("Segoe UI"), 9));
    ui::useButtonFace(this);
    // Closing only hides the window, and it never ends the application even when it is the last
    // window open.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_QuitOnClose, false);
    // Sizes are given at 96 dpi and scaled to this window's screen.
    resize(scaled(kWidth), scaled(kHeight));

    createGrid(dm);
    // The rect gives the first geometry, and the fixed size then keeps the layout from stretching
    // the button.
    ButtonInchide = ui::button(this, "ButtonInchide", QStringLiteral("Inchide"), QRect(0, 0, scaled(75), scaled(25)));
    ButtonInchide->setFixedSize(scaled(75), scaled(25));
    connect(ButtonInchide, &QPushButton::clicked, this, ui::handler([this] { hide(); }));
    ButtonAnuleazaPreluarea = ui::button(this, "ButtonAnuleazaPreluarea", QLatin1String(collections::kTakeBackButton),
                                         QRect(0, 0, scaled(130), scaled(25)));
    ButtonAnuleazaPreluarea->setFixedSize(scaled(130), scaled(25));
    connect(ButtonAnuleazaPreluarea, &QPushButton::clicked, this,
            ui::handler([this] { ButtonAnuleazaPreluareaClick(); }));
    LabelTotal = new QLabel(this);
    LabelTotal->setObjectName(QStringLiteral("LabelTotal"));
    LabelTotal->setTextFormat(Qt::PlainText);
    // The total follows the grid's filter and sorting: it is recomputed whenever the grid signals
    // viewChanged.
    connect(cxGridIstoric, &grid::DataGrid::viewChanged, this, [this] { showTotal(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(scaled(8), scaled(8), scaled(8), scaled(8));
    layout->setSpacing(scaled(6));
    layout->addWidget(cxGridIstoric, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonAnuleazaPreluarea);
    buttons->addSpacing(scaled(8));
    buttons->addWidget(LabelTotal, 1);
    buttons->addWidget(ButtonInchide);
    layout->addLayout(buttons);
}

TfIstoricPreluari::~TfIstoricPreluari() {
    // The grid goes with the window's children, after the query would.
    cxGridIstoric->setQuery(nullptr);
}

int TfIstoricPreluari::scaled(int designPixels) const { return ui::scaled(this, designPixels); }

void TfIstoricPreluari::createGrid(TdmCon& dm) {
    cxGridIstoric = new grid::DataGrid(this);
    cxGridIstoric->setObjectName(QStringLiteral("cxGridIstoric"));
    struct Column {
        const char* field;
        const char* header;
        int width;
    };
    // Widths are given in pixels at 96 dpi. Only suma_ramburs gets a number format.
    static constexpr Column columns[] = {
        {"data_preluare", "Data preluarii", 125},
        {"utilizator", "Utilizator", 80},
        {"nume_fisier", "Fisier", 190},
        {"randuri", "Randuri", 60},
        {"noi", "Noi", 50},
        {"actualizate", "Actualizate", 72},
        {"neschimbate", "Neschimbate", 80},
        {"pastrate_postate", "Pastrate (deja importate)", 140},
        {"cu_nota", "Cu nota", 55},
        {"suma_ramburs", "Suma ramburs", 95},
        {"data_anulare", "Anulata la", 125},
        {"utilizator_anulare", "Anulata de", 80},
        {"sha256", "SHA-256 fisier", 420},
    };
    for (const Column& c : columns)
        cxGridIstoric->addColumn(QLatin1String(c.field), QLatin1String(c.header), c.width,
                                 c.field == std::string_view("suma_ramburs") ? QStringLiteral("#,##0.00") : QString());
    cxGridIstoric->setGridStyleSheet(dm.cxStyleRepository1.GridTableViewStyleSheetDevExpress);
    // No footer sums: repeated take-overs of one file would count it again
    // (LabelTotal counts each file once).
    cxGridIstoric->setQuery(&dsLogSamedayPreluari);
}

void TfIstoricPreluari::showTotal() {
    // With the query closed, the label is emptied.
    LabelTotal->setText(dsLogSamedayPreluari.active()
                            ? historyTotalText(historyTotal(dsLogSamedayPreluari, cxGridIstoric->filteredRecords()))
                            : QString());
}

// Esc closes the window, as it closes a dialog; a grid's filter editor or
// incremental search takes its Esc first.
void TfIstoricPreluari::keyPressEvent(QKeyEvent* event) {
    // Only a bare Esc closes the window; Esc with a modifier goes on to QWidget.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfIstoricPreluari::FormOpen() {
    // This stays false when taking the connection itself throws, so the message can name the
    // server as out of reach.
    bool reached = false;
    try {
        // The server first, so that a server out of reach is told apart.
        db::Connection::Use held(dsLogSamedayPreluari.connection());
        reached = true;
        dsLogSamedayPreluari.openOrRefresh();
    } catch (const std::exception& e) {
        // The rows are dropped and the window is hidden before the error is thrown, so no stale
        // history stays on screen.
        dsLogSamedayPreluari.close();
        hide();
        const auto* our = dynamic_cast<const wpv::Error*>(&e);
        QString why = QString::fromStdString(wpv::innermostMessage(e));
        // simplified folds the connection's line breaks and runs of spaces into single spaces
        // inside the brackets.
        if (!reached) why = QStringLiteral("%1 (%2)").arg(QLatin1String(kServerUnreachable), why.simplified());
        // A wpv::Error keeps its context; any other exception gets an empty one.
        throw wpv::Error(kHistoryUnreadable + why.toStdString(), our ? our->context() : wpv::ErrorContext{});
    }
    cxGridIstoric->focusFirstRow();
    ui::fitToScreen(this);
    show();
    raise();
    activateWindow();
}

void TfIstoricPreluari::ButtonAnuleazaPreluareaClick() {
    // row is a position in the view, used for the date as displayed, while record is the query's
    // record index.
    const int row = cxGridIstoric->focusedViewRow();
    const long record = cxGridIstoric->focusedRecord();
    if (!dsLogSamedayPreluari.active() || record < 0) throw wpv::Error(collections::kChooseTakeover);
    // Moves the query onto the focused record so asString reads its values.
    dsLogSamedayPreluari.setRecNo(record);
    const collections::TakeBackChoice choice{
        dsLogSamedayPreluari.asString("id"), dsLogSamedayPreluari.asString("nume_fisier"),
        cxGridIstoric->cellText(row, cxGridIstoric->columnIndex(QStringLiteral("data_preluare"))).toStdString()};
    TakeBackScreen screen(*this);
    // A false result, such as a refusal or a "no" from the user, leaves the history unrefreshed.
    if (!collections::takeBack(choice, o_sameday_preluare_anulare, log_, dm_.glUser.toStdString(), screen)) return;
    // The window stays busy until the refresh finishes and the hold is released at the end of the
    // function.
    const ui::BusyHold busy(*this);
    dsLogSamedayPreluari.refresh();
}
