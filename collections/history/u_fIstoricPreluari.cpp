#include "collections/history/u_fIstoricPreluari.h"

#include "collections/rules/takeover_record.h"
#include "error/error.h"
#include "error/innermost.h"
#include "grid/data_grid.h"
#include "session/u_dmCon.h"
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

}  // namespace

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

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(scaled(8), scaled(8), scaled(8), scaled(8));
    layout->setSpacing(scaled(6));
    layout->addWidget(cxGridIstoric, 1);
    auto* buttons = new QHBoxLayout;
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
