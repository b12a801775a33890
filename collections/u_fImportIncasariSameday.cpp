/*
 * Builds the collections window. Its upper panel holds a date search, a grid over the log query
 * with the state column and counts, buttons for take-over, try, history, import and export, and a
 * status line under the grid. Its lower panel inspects the loaded workbook and stays hidden until
 * a take-over shows it. The constructor creates the parts in an order that matters: the status
 * line is placed from the grid's geometry, the click link needs that line, and the layout needs
 * both panels. Widgets are placed from 96-dpi design rectangles, and an event filter on both
 * panels re-anchors the grid and spreadsheet on each resize. Take-over and try each build a
 * collections::Takeover over the log query and the logging function. A TakeoverScreen adapter
 * routes the file choice, workbook display, messages, busy state and results back into this
 * window.
 */
#include "collections/u_fImportIncasariSameday.h"

#include "collections/history/u_fIstoricPreluari.h"
#include "collections/rules/log_statement.h"
#include "collections/report/collections_upload.h"
#include "collections/rules/takeover.h"
#include "collections/trial/u_fIncercarePreluare.h"
#include "grid/data_grid.h"
#include "dateedit/date_edit.h"
#include "error/error.h"
#include "spreadsheet/spreadsheet_view.h"
#include "session/u_dmCon.h"
#include "ui/boxes.h"
#include "ui/busy.h"
#include "ui/design.h"
#include "ui/file_dialogs.h"
#include "ui/handler.h"
#include "ui/plain_text.h"
#include "xlsx/workbook.h"

#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

// The window's design: sizes in pixels at 96 dpi.
constexpr int kClientWidth = 1234;
constexpr int kClientHeight = 711;
constexpr int kPanel1Height = 271;
// Panel2 as designed, with Panel1 shown under it.
constexpr int kPanel2DesignHeight = kClientHeight - kPanel1Height;

// Controls anchored to all four sides keep these gaps to their panel's right
// and bottom edges: the grid in Panel2, the spreadsheet in Panel1.
constexpr QRect kGridPlace(8, 82, 1218, 343);
// For the spreadsheet they are 8 on the right and 271 - (39 + 226) = 6 at the bottom.
constexpr QRect kSpreadSheetPlace(8, 39, 1218, 226);
// "Istoric preluari", right of the take-over button.
constexpr QRect kHistoryButtonPlace(637, 8, 105, 25);
// "Incercare preluare...", right of it.
constexpr QRect kTrialButtonPlace(750, 8, 135, 25);

// Handlers call this to stop with a message by throwing wpv::Error instead of returning.
[[noreturn]] void fail(const char* message) { throw wpv::Error(message); }

QFont segoeUi(int points, bool bold = false) { return ui::designFont(QStringLiteral("Segoe UI"), points, bold); }

std::chrono::year_month_day toYmd(QDate d) {
    return std::chrono::year_month_day{std::chrono::year{d.year()},
                                       std::chrono::month{static_cast<unsigned>(d.month())},
                                       std::chrono::day{static_cast<unsigned>(d.day())}};
}

// The take-over's view of the window: the file dialog, the spreadsheet on the
// inspection panel, the information box and the busy window.
class TakeoverScreen : public collections::TakeoverScreen {
public:
    explicit TakeoverScreen(TfImportIncasariSameday& w) : w_(w), holds_(w) {}

    std::optional<std::string> chooseFile() override {
        const std::optional<QString> chosen = ui::chooseOpenFile(&w_);
        // A cancelled dialog gives nullopt.
        if (!chosen) return std::nullopt;
        return chosen->toStdString();
    }
    void clearWorkbook() override { w_.dxSpreadSheet1->clear(); }
    // The view takes ownership of the workbook. The reference returned points at what the view
    // holds after the move.
    const xlsx::Workbook& showWorkbook(std::unique_ptr<xlsx::Workbook> workbook) override {
        w_.dxSpreadSheet1->setWorkbook(std::move(workbook));
        return *w_.dxSpreadSheet1->workbook();
    }
    const xlsx::Sheet& showSheet(size_t index) override {
        w_.dxSpreadSheet1->setActiveSheet(index);
        return *w_.dxSpreadSheet1->activeSheetPtr();
    }
    // The panel, and on it the header cell the check refused, selected.
    void showInspection() override {
        w_.Panel1->show();
        // A cell is selected only when a sheet is active and a refused header column is found.
        // Otherwise the panel is just shown.
        if (const xlsx::Sheet* sheet = w_.dxSpreadSheet1->activeSheetPtr())
            if (const std::optional<int> column = report::wrongHeaderColumn(*sheet, regional::current()))
                w_.dxSpreadSheet1->selectCell(0, *column);
    }
    void inform(const std::string& text) override { ui::showInfo(QString::fromStdString(text)); }
    void warn(const std::string& text) override { ui::showWarning(QString::fromStdString(text)); }
    void showStatus(const std::string& text, bool noted) override {
        // noted decides whether the status line becomes a way to the noted rows.
        w_.setTakeoverStatus(QString::fromStdString(text), noted);
    }
    void busy(bool on) override { holds_.busy(on); }
    void showTrial(const collections::TakeoverTrial& trial) override {
        // The try window is created at the first try and reused after that. As the window's child,
        // it is deleted with it.
        if (!w_.fIncercarePreluare) w_.fIncercarePreluare = new TfIncercarePreluare(&w_);
        w_.fIncercarePreluare->showTrial(trial);
    }

private:
    TfImportIncasariSameday& w_;
    ui::BusyHolds holds_;
};

}  // namespace

TfImportIncasariSameday::TfImportIncasariSameday(TdmCon& dm, QWidget* parent)
    : QWidget(parent, Qt::Window),
      dm_(dm),
      dsLogSamedayIncasari("dsLogSamedayIncasari", dm.conVek, collections::logStatement(),
                           collections::logColumns(), {collections::logKeyFields}),
      dsouLogSamedayIncasari(&dsLogSamedayIncasari),
      o_sameday_log_ins(dm.conVek),
      o_generare_incasare_awb_sameday(dm.conVek),
      clock_([] { return QDate::currentDate(); }) {
    declareParameters();
    designWindow();
    createLogPanel();
    // Beyond the design: the column "stare" with its counts line, and "Export Excel".
    createCollectionStatus();
    // The export button is created after the status column and before the status line.
    createExportButton();
    // The status line needs the grid, which createLogPanel made.
    createStatusLine();
    // The link needs LabelPreluare and the counts line, so it comes after both.
    linkStatusLineToNotes();
    createInspectionPanel();
    // The layout comes last, once both panels and their children exist.
    layOutPanels();
    connectHandlers();
}

void TfImportIncasariSameday::declareParameters() {
    // Typing pDataIncep as a date lets ButtonCautaClick set it with setDate.
    dsLogSamedayIncasari.params().setKind("pDataIncep", db::ParamKind::Date);
}

void TfImportIncasariSameday::designWindow() {
    setObjectName(QStringLiteral("fImportIncasariSameday"));
    setWindowTitle(QStringLiteral("fImportIncasariSameday"));
    setFont(segoeUi(9));
    ui::useButtonFace(this);
    resize(scaled(kClientWidth), scaled(kClientHeight));
    // Closing hides the window; the program does not end with it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_QuitOnClose, false);
}

// Panel2: the log view and its buttons, in the tab order (the order of
// creation): the take-over, the postings, the search (date, then "Cauta"),
// the grid.
void TfImportIncasariSameday::createLogPanel() {
    Panel2 = ui::panel(this, "Panel2");
    // This is Panel2's starting size; layOutPanels later gives it all the height Panel1 does not
    // take.
    Panel2->resize(scaled(kClientWidth), scaled(kPanel2DesignHeight));

    Label3 = new QLabel(QStringLiteral("Incasari AWB Sameday (din fisiere Excel)"), Panel2);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setFont(segoeUi(12, true));
    QPalette red = Label3->palette();
    red.setColor(QPalette::WindowText, QColor(0xFF, 0x00, 0x00));
    // The title gets its red colour through its palette's WindowText.
    Label3->setPalette(red);
    place(Label3, QRect(8, 4, 309, 21));
    ui::fitCaption(Label3);

    ButtonAlegeFisier = button(Panel2, "ButtonAlegeFisier", QStringLiteral("Preluare fisier Excel cu incasari"),
                               QRect(428, 8, 201, 25));
    ButtonIstoricPreluari =
        button(Panel2, "ButtonIstoricPreluari", QStringLiteral("Istoric preluari"), kHistoryButtonPlace);
    ButtonIncercarePreluare =
        button(Panel2, "ButtonIncercarePreluare", QStringLiteral("Incercare preluare..."), kTrialButtonPlace);
    ButtonIncercarePreluare->setToolTip(
        QStringLiteral("Arata ce ar face preluarea unui fisier, fara sa inregistreze nimic"));
    ButtonImportaIncasarea = button(Panel2, "ButtonImportaIncasarea", QStringLiteral("Importa incasarea in VEK"),
                                    QRect(331, 46, 161, 25));
    ButtonImportaToateIncasarile =
        button(Panel2, "ButtonImportaToateIncasarile", QStringLiteral("Importa toate incasarile in VEK"),
               QRect(498, 46, 185, 25));
    ButtonOpreste = button(Panel2, "ButtonOpreste", QStringLiteral("Opreste"), QRect(691, 46, 75, 25));
    // Opreste and LabelProgres start hidden.
    ButtonOpreste->hide();
    LabelProgres = new QLabel(Panel2);
    LabelProgres->setObjectName(QStringLiteral("LabelProgres"));
    LabelProgres->setTextFormat(Qt::PlainText);
    place(LabelProgres, QRect(774, 50, 444, 17));
    LabelProgres->hide();

    createSearchGroup();
    createLogGrid();
}

void TfImportIncasariSameday::createSearchGroup() {
    GroupBox1 = new QGroupBox(QStringLiteral("Vizualizare incasari AWB"), Panel2);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    place(GroupBox1, QRect(8, 31, 309, 45));
    ui::designGroupBox(GroupBox1);
    Label7 = new QLabel(QStringLiteral("Incepand cu data awb"), GroupBox1);
    Label7->setObjectName(QStringLiteral("Label7"));
    place(Label7, QRect(7, 19, 116, 15));
    ui::fitCaption(Label7);
    cxDateEditDataIncep = new dateedit::DateEdit(GroupBox1);
    cxDateEditDataIncep->setObjectName(QStringLiteral("cxDateEditDataIncep"));
    place(cxDateEditDataIncep, QRect(127, 16, 89, 23));
    ButtonCauta = button(GroupBox1, "ButtonCauta", QStringLiteral("Cauta"), QRect(222, 15, 75, 25));
}

void TfImportIncasariSameday::createLogGrid() {
    cxGrid1 = new grid::DataGrid(Panel2);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    // The same DataGrid is also known by its second design name. Both pointers are used below and
    // must stay equal.
    cxGrid1DBTableView1 = cxGrid1;
    place(cxGrid1, kGridPlace);
    // The columns come before the style, the footer sums and the query that fills them.
    createGridColumns();
    cxGrid1DBTableView1->setGridStyleSheet(dm_.cxStyleRepository1.GridTableViewStyleSheetDevExpress);
    cxGrid1DBTableView1->setFooterSums({QStringLiteral("suma_ramburs"), QStringLiteral("val_mon_ch")});
    cxGrid1DBTableView1->setQuery(dsouLogSamedayIncasari);
}

// The take-over's status line: in the gap the design leaves under the grid,
// across the grid's width; a text too long for it is cut with an ellipsis and
// shown whole as the tooltip. It names files and users: shown as text, never
// as markup, the characters that would reorder it by their codes.
void TfImportIncasariSameday::createStatusLine() {
    LabelPreluare = new QLabel(Panel2);
    LabelPreluare->setObjectName(QStringLiteral("LabelPreluare"));
    LabelPreluare->setTextFormat(Qt::PlainText);
    LabelPreluare->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    placeStatusLine();
}

void TfImportIncasariSameday::placeStatusLine() {
    // bottom() is the grid's last pixel row, so the gap starts one below it. At design size the
    // grid ends at 82 + 343 - 1 = 424, so the line starts at 425 and gets 440 - 425 = 15 pixels.
    const int gapTop = cxGrid1->geometry().bottom() + 1;
    // max(0, ...) keeps the height from going negative when Panel2 is shorter than the grid's
    // bottom.
    LabelPreluare->setGeometry(cxGrid1->x(), gapTop, cxGrid1->width(), std::max(0, Panel2->height() - gapTop));
    // The stored text is elided again at every placing because the line's width follows the
    // grid's.
    LabelPreluare->setText(LabelPreluare->fontMetrics().elidedText(ui::shownText(takeoverStatus_), Qt::ElideRight,
                                                                   LabelPreluare->width()));
}

void TfImportIncasariSameday::setTakeoverStatus(const QString& text, bool noted) {
    // The whole text is kept so that every later resize can elide it again from the full string.
    takeoverStatus_ = text;
    takeoverNoted_ = noted;
    LabelPreluare->setToolTip(
        ui::plainToolTip(noted ? text + QStringLiteral("\nClic: arata randurile cu nota") : text));
    if (noted)
        LabelPreluare->setCursor(Qt::PointingHandCursor);
    else
        LabelPreluare->unsetCursor();
    placeStatusLine();
}

// Panel1: the inspection panel of the take-over, at the bottom, hidden at
// start. Tab order: "Clear", the spreadsheet, "Inchide".
void TfImportIncasariSameday::createInspectionPanel() {
    Panel1 = ui::panel(this, "Panel1");
    Panel1->resize(scaled(kClientWidth), scaled(kPanel1Height));
    // With a fixed height, resizing the window changes only Panel2's height.
    Panel1->setFixedHeight(scaled(kPanel1Height));
    Button1 = button(Panel1, "Button1", QStringLiteral("Clear"), QRect(105, 6, 75, 25));
    dxSpreadSheet1 = new spreadsheet::SpreadsheetView(Panel1);
    dxSpreadSheet1->setObjectName(QStringLiteral("dxSpreadSheet1"));
    place(dxSpreadSheet1, kSpreadSheetPlace);
    ButtonInchide = button(Panel1, "ButtonInchide", QStringLiteral("Inchide"), QRect(8, 6, 75, 25));
    // Focus given to the spreadsheet goes on to its table view.
    dxSpreadSheet1->setFocusProxy(dxSpreadSheet1->tableView());
    Panel1->hide();
}

// Panel1 along the bottom; Panel2 takes the rest (all of it while Panel1 is
// hidden). The grid and the spreadsheet grow with their panels.
void TfImportIncasariSameday::layOutPanels() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stretch 1 on Panel2 and none on Panel1 gives Panel2 all extra height. It also gives Panel2
    // Panel1's room while Panel1 is hidden.
    layout->addWidget(Panel2, 1);
    layout->addWidget(Panel1);
    // These filters send each panel's resize to eventFilter, which re-anchors the children.
    Panel2->installEventFilter(this);
    Panel1->installEventFilter(this);
    keepLayoutBelowDesign();
}

void TfImportIncasariSameday::connectHandlers() {
    connect(ButtonCauta, &QPushButton::clicked, this, ui::handler([this] { ButtonCautaClick(); }));
    // Enter in the date box searches, as "Cauta" does.
    connect(cxDateEditDataIncep->lineEdit(), &QLineEdit::returnPressed, this,
            ui::handler([this] { ButtonCautaClick(); }));
    connect(ButtonAlegeFisier, &QPushButton::clicked, this, ui::handler([this] { ButtonAlegeFisierClick(); }));
    connect(ButtonIstoricPreluari, &QPushButton::clicked, this,
            ui::handler([this] { ButtonIstoricPreluariClick(); }));
    connect(ButtonIncercarePreluare, &QPushButton::clicked, this,
            ui::handler([this] { ButtonIncercarePreluareClick(); }));
    connect(ButtonInchide, &QPushButton::clicked, this, ui::handler([this] { ButtonInchideClick(); }));
    connect(Button1, &QPushButton::clicked, this, ui::handler([this] { Button1Click(); }));
    connect(ButtonImportaIncasarea, &QPushButton::clicked, this,
            ui::handler([this] { ButtonImportaIncasareaClick(); }));
    connect(ButtonImportaToateIncasarile, &QPushButton::clicked, this,
            ui::handler([this] { ButtonImportaToateIncasarileClick(); }));
    connect(ButtonExportExcel, &QPushButton::clicked, this, ui::handler([this] { ButtonExportExcelClick(); }));
}

TfImportIncasariSameday::~TfImportIncasariSameday() {
    // The grid goes with the window's children, after the query would: let
    // go of the query first.
    cxGrid1->setQuery(nullptr);
}

bool TfImportIncasariSameday::busy() const { return ui::BusyHold::isBusy(*this); }

void TfImportIncasariSameday::setClock(Clock clock) {
    // An empty clock restores the default, so clock_ is never empty when FormShow calls it.
    clock_ = clock ? std::move(clock) : Clock([] { return QDate::currentDate(); });
}

int TfImportIncasariSameday::scaled(int designPixels) const { return ui::scaled(this, designPixels); }

void TfImportIncasariSameday::place(QWidget* w, QRect design) const { w->setGeometry(ui::scaled(this, design)); }

QPushButton* TfImportIncasariSameday::button(QWidget* parentWidget, const char* name, const QString& caption,
                                             QRect design) const {
    return ui::button(parentWidget, name, caption, ui::scaled(this, design));
}

void TfImportIncasariSameday::createGridColumns() {
    for (const collections::LogGridColumn& c : collections::logGridColumns())
        cxGrid1DBTableView1->addColumn(QLatin1String(c.field), QLatin1String(c.header), c.width,
                                       QLatin1String(c.format));
}

// ---------------------------------------------------------------------------
// Events

void TfImportIncasariSameday::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only shows the program asks for run FormShow, not shows that come from the system. So the
    // start date is reset to 30 days before the clock's date each time the window is shown by the
    // program.
    if (!event->spontaneous()) ui::guarded([this] { FormShow(); });
}

bool TfImportIncasariSameday::eventFilter(QObject* watched, QEvent* event) {
    // An event taken by layoutEvent still reaches its panel, since false is returned.
    if (layoutEvent(watched, event)) return false;
    if (event->type() == QEvent::Resize) {
        // Anchored to all four sides: the gaps to the right and bottom edges
        // stay as designed.
        auto anchor = [this](QWidget* child, QRect design, QSize parentDesign, QSize parentNow) {
            // Each gap is measured in design pixels and then scaled. For example, at 96 dpi a
            // Panel2 of 1500 by 600 gives the grid 8, 82, 1500 - 8 - 8 = 1484 wide and 600 - 82 -
            // 15 = 503 high.
            const int rightGap = parentDesign.width() - (design.x() + design.width());
            const int bottomGap = parentDesign.height() - (design.y() + design.height());
            const int left = scaled(design.x());
            const int top = scaled(design.y());
            child->setGeometry(left, top, std::max(0, parentNow.width() - left - scaled(rightGap)),
                               std::max(0, parentNow.height() - top - scaled(bottomGap)));
        };
        // Panel2 also re-lays its top row and moves the status line under the grid's new bottom.
        if (watched == Panel2) {
            anchor(cxGrid1, kGridPlace, QSize(kClientWidth, kPanel2DesignHeight), Panel2->size());
            layOutTop();
            placeStatusLine();
        }
        else if (watched == Panel1)
            anchor(dxSpreadSheet1, kSpreadSheetPlace, QSize(kClientWidth, kPanel1Height), Panel1->size());
        // Returning false lets each panel handle its own resize too.
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Handlers

void TfImportIncasariSameday::FormShow() { cxDateEditDataIncep->setDate(clock_().addDays(-30)); }

void TfImportIncasariSameday::ButtonCautaClick() {
    const QDate start = cxDateEditDataIncep->date();
    // An empty or invalid date stops with a message before the parameter or the query is touched.
    if (!start.isValid()) fail("Alegeti data de inceput a cautarii");
    dsLogSamedayIncasari.paramByName("pDataIncep").setDate(toYmd(start));
    // The busy hold lasts through openOrRefresh and ends at the end of the handler.
    const ui::BusyHold busy(*this);
    dsLogSamedayIncasari.openOrRefresh();
}

void TfImportIncasariSameday::ButtonAlegeFisierClick() {
    TakeoverScreen screen(*this);
    // A new Takeover is built for each click from the log query, the logging function, a screen
    // that lives on the stack, and the session user. run completes before the screen goes away.
    collections::Takeover(dsLogSamedayIncasari, o_sameday_log_ins, screen, dm_.glUser.toStdString()).run();
}

void TfImportIncasariSameday::ButtonIncercarePreluareClick() {
    TakeoverScreen screen(*this);
    // runTrial uses the same parts. Its result stays on screen in the try window, which outlives
    // this screen.
    collections::Takeover(dsLogSamedayIncasari, o_sameday_log_ins, screen, dm_.glUser.toStdString()).runTrial();
}

void TfImportIncasariSameday::ButtonIstoricPreluariClick() {
    // The history window is created at the first click with the log query passed in, then reused
    // for later clicks.
    if (!fIstoricPreluari) fIstoricPreluari = new TfIstoricPreluari(dm_, this, &dsLogSamedayIncasari);
    const ui::BusyHold busy(*this);
    fIstoricPreluari->FormOpen();
}

// Closing the inspection panel only hides it. The loaded workbook stays in the spreadsheet until
// Clear.
void TfImportIncasariSameday::ButtonInchideClick() { Panel1->hide(); }

void TfImportIncasariSameday::Button1Click() { dxSpreadSheet1->clear(); }
