/*
 * The main window shows a login panel first. A successful modal login swaps it for a menu panel
 * that shows the database and user names and a button that brings the collections window forward.
 * Closing the window ends the program. The window reaches the login window, the data module and
 * the collections window only through the program-wide pointers, so all of them must exist before
 * any button is clicked.
 */
#include "app/u_fMenuParvolen.h"

#include "app/program.h"
#include "session/u_dmCon.h"
#include "collections/u_fImportIncasariSameday.h"
#include "session/u_frmLogin.h"
#include "ui/design.h"
#include "ui/plain_text.h"
#include "ui/handler.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Both panels show this text, so the version stays visible before and after login.
const QString kVersion = QStringLiteral("wParvolen v. 2025.09.29");

QFont segoeUi(bool bold) { return ui::designFont(QStringLiteral("Segoe UI"), 9, bold); }

// The system's menu colour: what the platform paints menus with.
QColor menuColour() { return QApplication::palette("QMenu").color(QPalette::Window); }

// A raised panel in the menu colour.
QFrame* panel(QWidget* parent, const char* name) {
    // Without auto-fill the panel would not paint the palette's Window colour and would show its
    // parent's background instead.
    QFrame* p = ui::panel(parent, name, ui::Bevel::Raised);
    p->setAutoFillBackground(true);
    QPalette pal = p->palette();
    pal.setColor(QPalette::Window, menuColour());
    p->setPalette(pal);
    return p;
}

// Segoe UI 9 pt bold, maroon.
QLabel* label(QWidget* parent, const char* name, const QString& caption, int left, int top) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText);   // the database's name and the user's, never markup
    l->setFont(segoeUi(true));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, QColor(0x80, 0x00, 0x00));
    l->setPalette(pal);
    l->move(left, top);
    // Sizes the label to its first caption; labels whose text changes later are resized again in
    // ButtonLoginClick.
    l->adjustSize();
    return l;
}

// PanelLogin takes 49 px of the 278 px design height, which leaves 229 px for PanelMenu.
constexpr int kDesignWidth = 408;
constexpr int kDesignHeight = 278;

}  // namespace

TfMenuParvolen::TfMenuParvolen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("fMenuParvolen"));
    setWindowTitle(QStringLiteral("fMenuParvolen"));
    setFont(segoeUi(false));
    ui::useButtonFace(this);
    resize(kDesignWidth, kDesignHeight);

    PanelLogin = panel(this, "PanelLogin");
    // A fixed height keeps the layout from stretching the login panel; the menu panel takes the
    // spare height instead.
    PanelLogin->setFixedHeight(49);
    PanelLogin->resize(kDesignWidth, 49);
    Label1 = label(PanelLogin, "Label1", kVersion, 197, 0);
    ButtonLogin = ui::button(PanelLogin, "ButtonLogin", QStringLiteral("Login"), QRect(16, 8, 75, 30));

    PanelMenu = panel(this, "PanelMenu");
    PanelMenu->resize(kDesignWidth, kDesignHeight - 49);
    Label2 = label(PanelMenu, "Label2", kVersion, 197, 2);
    LabelDataBase = label(PanelMenu, "LabelDataBase", QStringLiteral("LabelDataBase"), 6, 2);
    // Wraps within the room left of the version label and grows downwards.
    LabelDataBase->setWordWrap(true);
    // 197 is the version label's left edge; taking a 6 px margin off each side leaves 185 px for
    // the database name.
    LabelDataBase->setFixedWidth(197 - 2 * 6);
    // The fixed height is taken from the wrapped text at this width, so every line shows; it is
    // recomputed whenever the text changes.
    LabelDataBase->setFixedHeight(LabelDataBase->heightForWidth(LabelDataBase->width()));
    LabelUser = label(PanelMenu, "LabelUser", QStringLiteral("LabelUser"), 6, 23);
    ButtonImportSameday =
        ui::button(PanelMenu, "ButtonImportSameday", QStringLiteral("Import Sameday"), QRect(16, 56, 129, 25));

    // The version labels keep their distance from the right edge.
    ui::anchorTopRight(Label1, kDesignWidth);
    ui::anchorTopRight(Label2, kDesignWidth);

    // PanelLogin along the top; PanelMenu takes the rest (all of it once
    // PanelLogin is hidden).
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stretch 0: the login panel keeps its own height at the top.
    layout->addWidget(PanelLogin, 0, Qt::AlignTop);
    // Stretch 1 gives this panel all the remaining height, and all of it once PanelLogin is
    // hidden.
    layout->addWidget(PanelMenu, 1);

    connect(ButtonLogin, &QPushButton::clicked, this, ui::handler([this] { ButtonLoginClick(); }));
    connect(ButtonImportSameday, &QPushButton::clicked, this, ui::handler([this] { ButtonImportSamedayClick(); }));

    // Runs after the widgets exist, so the menu panel stays hidden until a login succeeds.
    FormCreate();
}

// Only ButtonLoginClick shows the menu panel again.
void TfMenuParvolen::FormCreate() { PanelMenu->hide(); }

void TfMenuParvolen::ButtonLoginClick() {
    // Any result other than mrOk leaves the login panel in place, so the user can try again.
    if (frmLogin->ShowModal() != TfrmLogin::mrOk) return;
    PanelLogin->hide();
    PanelMenu->show();
    LabelDataBase->setText(ui::shownText(dmCon->glDataBase));
    // The old height belongs to the placeholder text, so it is computed again for the database
    // name.
    LabelDataBase->setFixedHeight(LabelDataBase->heightForWidth(LabelDataBase->width()));
    LabelUser->setText(QStringLiteral("User ") + ui::shownText(dmCon->glUser));
    // Resizes the label so a long user name is not clipped to the placeholder's width.
    LabelUser->adjustSize();
}

void TfMenuParvolen::ButtonImportSamedayClick() {
    // There is one collections window for the whole program; each click brings that same window
    // forward.
    QWidget* w = fImportIncasariSameday;
    // Clears only the minimized bit, so a window that was maximized before comes back maximized.
    if (w->isMinimized()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    ui::fitToScreen(w);
    w->show();
    // Raise and activate bring the window on top with focus even when it is already shown behind
    // others.
    w->raise();
    w->activateWindow();
}

void TfMenuParvolen::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // Closing the main window ends the program, whatever else is shown.
    if (event->isAccepted()) QCoreApplication::quit();
}
