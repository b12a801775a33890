#include "collections/history/u_fIstoricPreluari.h"

#include "collections/rules/takeback.h"
#include "collections/rules/takeover_record.h"
#include "error/error.h"
#include "error/innermost.h"
#include "grid/data_grid.h"
#include "session/u_dmCon.h"
#include "ui/busy.h"
#include "ui/design.h"
#include "ui/handler.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// Sizes in pixels at 96 dpi.
constexpr int kWidth = 1100;
constexpr int kHeight = 420;

// The take-back's boxes over the history, which is busy while it runs.
class TakeBackScreen : public collections::TakeBackScreen {
public:
    explicit TakeBackScreen(QWidget& window) : holds_(window) {}
    bool confirm(const std::string& question) override { return ui::askYesNo(QString::fromStdString(question)); }
    void inform(const std::string& text) override { ui::showInfo(QString::fromStdString(text)); }
    void warn(const std::string& text) override { ui::showWarning(QString::fromStdString(text)); }
    void busy(bool on) override { holds_.busy(on); }

private:
    ui::BusyHolds holds_;
};

}  // namespace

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
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(scaled(kWidth), scaled(kHeight));

    createGrid(dm);
    ButtonInchide = ui::button(this, "ButtonInchide", QStringLiteral("Inchide"), QRect(0, 0, scaled(75), scaled(25)));
    ButtonInchide->setFixedSize(scaled(75), scaled(25));
    connect(ButtonInchide, &QPushButton::clicked, this, ui::handler([this] { hide(); }));
    ButtonAnuleazaPreluarea = ui::button(this, "ButtonAnuleazaPreluarea", QLatin1String(collections::kTakeBackButton),
                                         QRect(0, 0, scaled(130), scaled(25)));
    ButtonAnuleazaPreluarea->setFixedSize(scaled(130), scaled(25));
    connect(ButtonAnuleazaPreluarea, &QPushButton::clicked, this,
            ui::handler([this] { ButtonAnuleazaPreluareaClick(); }));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(scaled(8), scaled(8), scaled(8), scaled(8));
    layout->setSpacing(scaled(6));
    layout->addWidget(cxGridIstoric, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonAnuleazaPreluarea);
    buttons->addStretch(1);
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
        cxGridIstoric->addColumn(QLatin1String(c.field), QLatin1String(c.header), c.width);
    cxGridIstoric->setGridStyleSheet(dm.cxStyleRepository1.GridTableViewStyleSheetDevExpress);
    cxGridIstoric->setFooterSums({QStringLiteral("randuri"), QStringLiteral("suma_ramburs")});
    cxGridIstoric->setQuery(&dsLogSamedayPreluari);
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
        QString why = QString::fromStdString(wpv::innermostMessage(e));
        if (!reached) why = QStringLiteral("%1 (%2)").arg(QLatin1String(kServerUnreachable), why.simplified());
        throw wpv::Error(kHistoryUnreadable + why.toStdString(), our ? our->context() : wpv::ErrorContext{});
    }
    cxGridIstoric->focusFirstRow();
    ui::fitToScreen(this);
    show();
    raise();
    activateWindow();
}

void TfIstoricPreluari::ButtonAnuleazaPreluareaClick() {
    const int row = cxGridIstoric->focusedViewRow();
    const long record = cxGridIstoric->focusedRecord();
    if (!dsLogSamedayPreluari.active() || record < 0) throw wpv::Error(collections::kChooseTakeover);
    dsLogSamedayPreluari.setRecNo(record);
    const collections::TakeBackChoice choice{
        dsLogSamedayPreluari.asString("id"), dsLogSamedayPreluari.asString("nume_fisier"),
        cxGridIstoric->cellText(row, cxGridIstoric->columnIndex(QStringLiteral("data_preluare"))).toStdString()};
    TakeBackScreen screen(*this);
    if (!collections::takeBack(choice, o_sameday_preluare_anulare, log_, dm_.glUser.toStdString(), screen)) return;
    const ui::BusyHold busy(*this);
    dsLogSamedayPreluari.refresh();
}
