#include "session/u_frmLogin.h"

#include "os/os.h"
#include "session/login.h"
#include "session/u_dmCon.h"
#include "ui/application.h"
#include "ui/boxes.h"
#include "ui/design.h"
#include "ui/handler.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QFileInfo>
#include <QShowEvent>
#include <QTimer>

namespace {

QFont tahoma(int pixels) {
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(pixels);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

}  // namespace

TfrmLogin::TfrmLogin(TdmCon& dm, QWidget* parent)
    : QDialog(parent),
      Label1(new QLabel(QStringLiteral("Company"), this)),
      Label2(new QLabel(QStringLiteral("UserName"), this)),
      Label3(new QLabel(QStringLiteral("Password"), this)),
      Edit1(new QLineEdit(this)),
      Edit2(new QLineEdit(this)),
      Edit3(new QLineEdit(this)),
      Button1(new QPushButton(QStringLiteral("Login"), this)),
      dsVekMobil(session::directoryLookup(dm.conVekMob)),
      dm_(dm) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("frmLogin"));
    setFont(tahoma(11));
    resize(362, 158);

    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3->setObjectName(QStringLiteral("Label3"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Button1->setObjectName(QStringLiteral("Button1"));

    // The labels size themselves to their captions (50, 55 and 51 × 14 in
    // Tahoma; a substitute font may need a little more or less).
    Label1->move(16, 24);
    Label2->move(16, 56);
    Label3->move(16, 88);
    for (QLabel* l : {Label1, Label2, Label3}) {
        l->setFont(tahoma(12));
        l->adjustSize();
    }
    Edit1->setGeometry(77, 22, 268, 21);
    Edit2->setGeometry(77, 54, 268, 21);
    Edit3->setGeometry(77, 86, 268, 21);
    Button1->setGeometry(77, 120, 75, 30);

    // Every character of the password is shown as "*".
    Edit3->setEchoMode(QLineEdit::Password);
    Edit3->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));

    Button1->setDefault(true);
    Button1->setAutoDefault(true);

    // Tab order: password, Login, company, user name.
    setTabOrder(Edit3, Button1);
    setTabOrder(Button1, Edit1);
    setTabOrder(Edit1, Edit2);

    // Two-way bindings of Edit1/Edit2 to dsLogin: what is typed goes into the
    // record at once; a table that opens or changes shows its record.
    connect(Edit1, &QLineEdit::textEdited, this,
            ui::handler([this](const QString& text) { dsLogin.setValue(LoginTable::Field::Company, text); }));
    connect(Edit2, &QLineEdit::textEdited, this,
            ui::handler([this](const QString& text) { dsLogin.setValue(LoginTable::Field::Username, text); }));
    dsLogin.onReset = [this] { showLoginRecord(); };

    connect(Button1, &QPushButton::clicked, this, ui::handler([this] { Button1Click(); }));
}

TfrmLogin::~TfrmLogin() { dsLogin.onReset = nullptr; }

int TfrmLogin::ShowModal() {
    setResult(0);
    ui::fitToScreen(this);
    return exec() == QDialog::Accepted ? mrOk : mrCancel;
}

QString TfrmLogin::rememberedLoginFile() {
    return QString::fromStdString(os::joinPath(os::roamingAppDataFolder(), "VekLurev.json"));
}


void TfrmLogin::showLoginRecord() {
    Edit1->setText(dsLogin.value(LoginTable::Field::Company));
    Edit2->setText(dsLogin.value(LoginTable::Field::Username));
}

void TfrmLogin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    Edit3->setFocus(Qt::OtherFocusReason);
    try {
        FormShow();
    } catch (...) {
        // The window still opens; the error is shown over it once it is up.
        QTimer::singleShot(0, this, [error = std::current_exception()] { ui::guarded([&] { ui::showError(error); }); });
    }
}

void TfrmLogin::keyPressEvent(QKeyEvent* event) {
    // There is no cancel button: Escape does not close the window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmLogin::FormShow() {
    const QString file = rememberedLoginFile();
    if (QFileInfo::exists(file)) dsLogin.loadFromFile(file);
    dsLogin.open();
}

void TfrmLogin::postBoxesToLoginTable() {
    if (dsLogin.active()) return;  // the bindings already carried every change
    // The table could not be loaded at this showing: start it from the boxes.
    const QString company = Edit1->text();
    const QString username = Edit2->text();
    dsLogin.open();
    Edit1->setText(company);
    Edit2->setText(username);
    if (!company.isEmpty() || !username.isEmpty()) {
        dsLogin.setValue(LoginTable::Field::Company, company);
        dsLogin.setValue(LoginTable::Field::Username, username);
    }
}

void TfrmLogin::Button1Click() {
    // Remember the company and user name, whatever the outcome.
    postBoxesToLoginTable();
    dsLogin.saveToFile(rememberedLoginFile());
    dm_.glNumeFirma = Edit1->text();

    session::Login login({dm_.conVekMob, dm_.conVek, dsVekMobil, dm_.dsEmitent, dm_.dsAplicatieMob,
                          dm_.dsAplicatieMobEmitent, dm_.dsEu},
                         ui::applicationTitle().toStdString());
    const session::LoginSession result = login.run(
        {Edit1->text().toStdString(), Edit2->text().toStdString(), Edit3->text().toStdString()},
        [this](const session::LoginSession& checked) {
            // The user's fields are set before the company's record is read.
            dm_.glUser = QString::fromStdString(checked.user);
            dm_.glUserPass = QString::fromStdString(checked.userPass);
            dm_.glDataBase = QString::fromStdString(checked.dataBase);
            dm_.glUserRol = QString::fromStdString(checked.userRol);
            dm_.glEuPL = QString::fromStdString(checked.euPL);
        });
    dm_.glJasIP = QString::fromStdString(result.jasIP);
    dm_.glJasProtocol = QString::fromStdString(result.jasProtocol);

    Edit3->clear();
    done(QDialog::Accepted);
}
