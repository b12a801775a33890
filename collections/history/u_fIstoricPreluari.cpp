#include "collections/history/u_fIstoricPreluari.h"

#include "collections/rules/takeover_record.h"
#include "error/error.h"
#include "grid/data_grid.h"
#include "regional/regional.h"
#include "session/u_dmCon.h"
#include "ui/design.h"
#include "ui/ui.h"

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

}  // namespace

HistoryTotal historyTotal(const db::Query& record, const std::vector<uint32_t>& records) {
    HistoryTotal t;
    if (!record.active()) return t;
    const db::Column& sha = record.column("sha256");
    const db::Column& rows = record.column("randuri");
    const db::Column& sum = record.column("suma_ramburs");
    std::unordered_set<std::string_view> seen;
    for (uint32_t r : records) {
        ++t.takeovers;
        // A record of an older release has no SHA-256: a file of its own.
        if (!sha.isNull(r) && !seen.insert(sha.text(r)).second) continue;
        ++t.files;
        t.rows += rows.isNull(r) ? 0 : rows.integer(r);
        t.sum += sum.isNull(r) ? 0 : sum.number(r);
    }
    return t;
}

QString historyTotalText(const HistoryTotal& t) {
    const regional::Settings s = regional::current();
    return QStringLiteral("Fisiere diferite: %1 (din %2 preluari) - randuri: %3, total %4; fiecare fisier socotit o "
                          "data")
        .arg(QString::fromStdString(regional::formatDecimal(std::to_string(t.files), 0, s)),
             QString::fromStdString(regional::formatDecimal(std::to_string(t.takeovers), 0, s)),
             QString::fromStdString(regional::formatDecimal(std::to_string(t.rows), 0, s)),
             QString::fromStdString(regional::formatFixed(t.sum, 2, s)));
}

TfIstoricPreluari::TfIstoricPreluari(TdmCon& dm, QWidget* parent)
    : QWidget(parent, Qt::Dialog),
      dsLogSamedayPreluari("dsLogSamedayPreluari", dm.conVek, collections::historyStatement(),
                           collections::historyColumns()) {
    setObjectName(QStringLiteral("fIstoricPreluari"));
    setWindowTitle(QStringLiteral("Istoric preluari"));
    setFont(ui::designFont(QStringLiteral("Segoe UI"), 9));
    ui::useButtonFace(this);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(scaled(kWidth), scaled(kHeight));

    createGrid(dm);
    ButtonInchide = ui::button(this, "ButtonInchide", QStringLiteral("Inchide"), QRect(0, 0, scaled(75), scaled(25)));
    ButtonInchide->setFixedSize(scaled(75), scaled(25));
    connect(ButtonInchide, &QPushButton::clicked, this, ui::handler([this] { hide(); }));
    LabelTotal = new QLabel(this);
    LabelTotal->setObjectName(QStringLiteral("LabelTotal"));
    LabelTotal->setTextFormat(Qt::PlainText);
    connect(cxGridIstoric, &grid::DataGrid::viewChanged, this, [this] { showTotal(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(scaled(8), scaled(8), scaled(8), scaled(8));
    layout->setSpacing(scaled(6));
    layout->addWidget(cxGridIstoric, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(LabelTotal, 1);
    buttons->addWidget(ButtonInchide);
    layout->addLayout(buttons);
}

TfIstoricPreluari::~TfIstoricPreluari() {
    // The grid goes with the window's children, after the query would.
    cxGridIstoric->setQuery(nullptr);
}

int TfIstoricPreluari::scaled(int designPixels) const { return qRound(designPixels * logicalDpiX() / 96.0); }

void TfIstoricPreluari::createGrid(TdmCon& dm) {
    cxGridIstoric = new grid::DataGrid(this);
    cxGridIstoric->setObjectName(QStringLiteral("cxGridIstoric"));
    struct Column {
        const char* field;
        const char* header;
        int width;
    };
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
    LabelTotal->setText(dsLogSamedayPreluari.active()
                            ? historyTotalText(historyTotal(dsLogSamedayPreluari, cxGridIstoric->filteredRecords()))
                            : QString());
}

// Esc closes the window, as it closes a dialog; a grid's filter editor or
// incremental search takes its Esc first.
void TfIstoricPreluari::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfIstoricPreluari::FormOpen() {
    bool reached = false;
    try {
        // The server first, so that a server out of reach is told apart.
        db::Connection::Use held(dsLogSamedayPreluari.connection());
        reached = true;
        dsLogSamedayPreluari.openOrRefresh();
    } catch (const std::exception& e) {
        dsLogSamedayPreluari.close();
        hide();
        const auto* our = dynamic_cast<const wpv::Error*>(&e);
        QString why = ui::innermostMessage(e);
        if (!reached) why = QStringLiteral("%1 (%2)").arg(QLatin1String(kServerUnreachable), why.simplified());
        throw wpv::Error(kHistoryUnreadable + why.toStdString(), our ? our->context() : wpv::ErrorContext{});
    }
    cxGridIstoric->focusFirstRow();
    ui::fitToScreen(this);
    show();
    raise();
    activateWindow();
}
