// The collections window: the log of Sameday collections, the take-over of a
// courier workbook and the posting of receipts. Created hidden at start and
// shown modelessly from the main window's menu; closing it only hides it.
//
// The log view: dsLogSamedayIncasari (the log joined with its receipt and the
// receipt's latest allocation), shown by the grid cxGrid1 from the start date
// in cxDateEditDataIncep. "Cauta" opens the query the first time and
// refreshes it afterwards; the take-over and the postings refresh it too.
//
// The take-over (ButtonAlegeFisierClick): the courier's workbook is loaded
// into dxSpreadSheet1 on the inspection panel Panel1, its second sheet is
// checked and turned into one JSON text, and o_sameday_log_ins records it.
//
// The postings (ButtonImportaIncasareaClick, ButtonImportaToateIncasarileClick)
// live in u_fImportIncasariSameday_posting.cpp.
//
// Beyond the design: the take-over's status line (LabelPreluare, under the
// grid) with the counts of the last take-over; "Istoric preluari"
// (ButtonIstoricPreluari, right of the take-over button), which opens the
// record of every take-over (collections/history); the state of each
// collection in the grid (u_fImportIncasariSameday_status.cpp); "Export
// Excel" (ButtonExportExcel, u_fImportIncasariSameday_export.cpp); "Incercare
// preluare..." (ButtonIncercarePreluare, right of "Istoric preluari"), which
// tries the take-over of a file without recording anything and shows what it
// would do (collections/trial).
#pragma once

#include "collections/rules/function_calls.h"
#include "db/db.h"

#include <QDate>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <vector>

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class TdmCon;
class TfIncercarePreluare;
class TfIstoricPreluari;

namespace dateedit {
class DateEdit;
}
namespace grid {
class DataGrid;
}
namespace spreadsheet {
class SpreadsheetView;
}

// The status line after "Export Excel": "Export Excel: 1.234 randuri scrise
// in <file>" (the count in the regional form; "1 rand scris").
QString exportDoneText(long long rows, const QString& path);

class TfImportIncasariSameday : public QWidget {
    Q_OBJECT

public:
    // dm: the data module whose conVek runs this window's statements and whose
    // style sheet its grid takes. parent: the main window (the window stays
    // above it and has no taskbar button of its own); may be null.
    explicit TfImportIncasariSameday(TdmCon& dm, QWidget* parent = nullptr);
    ~TfImportIncasariSameday() override;

    // The workstation's date, as FormShow reads it. The default reads the
    // system clock; tests put a clock of their own.
    using Clock = std::function<QDate()>;
    void setClock(Clock clock);

    // ---------------------------------------------------------------------
    // Handlers. Each runs inside the handler guard when its control fires;
    // called directly they throw what they raise.

    // Each time the window passes from hidden to visible: the start date
    // becomes the workstation's date minus 30 days. Nothing else.
    void FormShow();
    // "Cauta": pDataIncep from the date edit; refresh when open, else open.
    void ButtonCautaClick();
    // "Preluare fisier Excel cu incasari": the take-over of a courier workbook.
    void ButtonAlegeFisierClick();
    // "Inchide": hides Panel1; the workbook stays loaded.
    void ButtonInchideClick();
    // "Clear": dxSpreadSheet1 shows no workbook any more.
    void Button1Click();
    // "Importa incasarea in VEK" and "Importa toate incasarile in VEK"
    // (u_fImportIncasariSameday_posting.cpp).
    void ButtonImportaIncasareaClick();
    void ButtonImportaToateIncasarileClick();
    // "Istoric preluari": the record of every take-over, read again and shown.
    void ButtonIstoricPreluariClick();
    // "Incercare preluare...": the take-over of a chosen file tried and
    // rolled back; the window "Incercare preluare" shows what it would do.
    void ButtonIncercarePreluareClick();
    // "Export Excel": the grid's shown rows into a workbook
    // (u_fImportIncasariSameday_export.cpp).
    void ButtonExportExcelClick();

    // ---------------------------------------------------------------------
    // While a long step runs (loading a workbook, a statement on the
    // database, writing a workbook) the window is busy (ui::BusyHold): it
    // takes no input and the busy cursor shows.
    bool busy() const;

    // The take-over's status line: its whole text (the line shows it cut
    // with an ellipsis when the window is too narrow; the tooltip whole).
    // noted: the take-over's rows drew notes; a click on the line then shows
    // the noted rows (collections/status/status_line_link.h).
    void setTakeoverStatus(const QString& text, bool noted = false);
    const QString& takeoverStatus() const { return takeoverStatus_; }
    bool takeoverNoted() const { return takeoverNoted_; }

    // ---------------------------------------------------------------------
    // Design: the data module the window's components are bound to...
    TdmCon& dm_;

    // The log query (read-only; key fields data_awb, awb; parameter
    // pDataIncep, a date).
    db::Query dsLogSamedayIncasari;
    // The data source that feeds the grid: the grid view reads the query
    // through it.
    db::Query* const dsouLogSamedayIncasari;
    // The logging function of the take-over: one call per workbook with the
    // whole report as JSON text (collections::LogInsCall).
    collections::LogInsFunction o_sameday_log_ins;
    // The posting function (collections::PostingCall).
    collections::PostingFunction o_generare_incasare_awb_sameday;

    // ...and the controls, in creation order. Panel2 takes the window but
    // for Panel1, which sits at the bottom and is hidden at start.
    QFrame* Panel2;
    QLabel* Label3;
    QPushButton* ButtonAlegeFisier;
    QPushButton* ButtonIstoricPreluari;
    QPushButton* ButtonIncercarePreluare;
    QPushButton* ButtonImportaIncasarea;
    QPushButton* ButtonImportaToateIncasarile;
    // The progress of a posting run: its text and the button that stops it,
    // right of the posting buttons; both hidden while no run goes on. An
    // export shows its progress in the same line.
    QPushButton* ButtonOpreste;
    QLabel* LabelProgres;
    QGroupBox* GroupBox1;
    QLabel* Label7;
    dateedit::DateEdit* cxDateEditDataIncep;
    QPushButton* ButtonCauta;
    // The grid and its one table view (the same widget: the grid has one
    // level, showing this view).
    grid::DataGrid* cxGrid1;
    grid::DataGrid* cxGrid1DBTableView1;
    // "Export Excel", at the right end of the posting buttons' row, against
    // the grid's right edge.
    QPushButton* ButtonExportExcel;
    // The status line of the take-over, in the gap under the grid: the counts
    // of the last take-over recorded ("" before the first one).
    QLabel* LabelPreluare;
    // The history window, made at its first opening (a child of this one).
    TfIstoricPreluari* fIstoricPreluari = nullptr;
    // What the last try found, made at the first try (a child of this one).
    TfIncercarePreluare* fIncercarePreluare = nullptr;
    QFrame* Panel1;
    QPushButton* Button1;
    spreadsheet::SpreadsheetView* dxSpreadSheet1;
    QPushButton* ButtonInchide;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Design sizes are for 96 dpi; this gives them for the display.
    int scaled(int designPixels) const;
    // Places a control, or makes a button, at its design place (96 dpi).
    void place(QWidget* w, QRect design) const;
    QPushButton* button(QWidget* parentWidget, const char* name, const QString& caption, QRect design) const;

    // The design, part by part, in the order of creation.
    void declareParameters();
    void designWindow();
    void createLogPanel();
    void createSearchGroup();
    void createLogGrid();
    void createGridColumns();
    void createCollectionStatus();
    // After createCollectionStatus and createStatusLine.
    void linkStatusLineToNotes();
    void createExportButton();
    void createStatusLine();
    void placeStatusLine();
    void createInspectionPanel();
    void layOutPanels();
    void connectHandlers();
    // Below the design's size (u_fImportIncasariSameday_layout.cpp).
    void keepLayoutBelowDesign();
    bool layoutEvent(QObject* watched, QEvent* event);
    void fitSearchRow();
    void layOutTop();
    int flowTop(std::vector<QRect>& places, int from, int right) const;

    // The controls right of the title and the search group, in the order of
    // their design rows, with their design places.
    struct TopPlace {
        QPointer<QWidget> widget;
        QRect design;
    };
    std::vector<TopPlace> topPlaces_;
    Clock clock_;
    QString takeoverStatus_;
    bool takeoverNoted_ = false;
};
