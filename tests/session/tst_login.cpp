// The login window against the reference databases: its design, the
// remembered login, the fourteen steps with their messages, what a failed
// attempt leaves behind and what a successful one fills in.
#include "login_cases.h"
#include "login_fixture.h"
#include "session/u_dmCon.h"
#include "session/u_frmLogin.h"
#include "ui/application.h"
#include "ui/boxes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

using fixture::BoxRecorder;
using fixture::Company;
using fixture::DirectoryRow;

namespace {

// Expected application title: initTestCase checks that the program reports it, every recorded
// message box must carry it as its caption, and it appears inside the refusal messages such as
// "Aplicatia tst_login nu este disponibila.".
const QString kTitle = QStringLiteral("tst_login");

// One run of the program's login: a data module pointed at the test
// directory, and the login window on it.
struct Login {
    // dm must stay declared before form, because members are built in declaration order and
    // form{dm} has to receive a data module that already exists.
    TdmCon dm;
    TfrmLogin form{dm};

    // The directory connection is redirected in the constructor, before the window is ever shown,
    // so every login a test starts reaches the test directory.
    Login() { fixture::pointAtTestDirectory(dm); }

    // Waits until the window is really exposed and then runs pending events, so that whatever the
    // window does when it appears (filling the boxes from the remembered login) has happened
    // before the test reads the boxes.
    void show() {
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCoreApplication::processEvents();
    }
    static void type(QLineEdit* box, const QString& text) { fixture::retype(box, text); }
    // Edit1, Edit2 and Edit3 are the company, user-name and password boxes, in the order the
    // design rows place them beside Label1, Label2 and Label3.
    void enter(const QString& company, const QString& user, const QString& password) {
        type(form.Edit1, company);
        type(form.Edit2, user);
        type(form.Edit3, password);
    }
    // The tests read the recorded message boxes right after press, so they rely on the click
    // running the whole login attempt before it returns.
    void press() { QTest::mouseClick(form.Button1, Qt::LeftButton); }

    // The three box texts in company, user, password order; tests compare this against what was
    // typed to show that a failed attempt keeps the boxes, or against a file's contents to show a
    // reload.
    QStringList boxes() const { return {form.Edit1->text(), form.Edit2->text(), form.Edit3->text()}; }
};

// Reads the file through a separate LoginTable, apart from the window's own dsLogin, so a test
// sees what actually reached the disk; an empty optional means the file gave no record.
std::optional<LoginTable::Record> fileRecord(const QString& path) {
    LoginTable t;
    t.loadFromFile(path);
    return t.record();
}

}  // namespace

// Drives the real login window against companies built on the test clusters; each slot builds its
// own Login, so no window outlives a test.
class TestLogin : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void design_data();
    void design();
    void passwordShownAsStars();
    void tabOrderAndFocus();
    void enterPressesLogin_data();
    void enterPressesLogin();
    void closingGivesCancel();

    void messages_data();
    void messages();
    void failedAttemptLeavesBehind_data();
    void failedAttemptLeavesBehind();
    void successfulLogin_data();
    void successfulLogin();
    void companyRecordFailureKeepsUserFields();
    void hashedPasswords_data();
    void hashedPasswords();
    void firstDirectoryRowUsed_data();
    void firstDirectoryRowUsed();
    void companyNameAsTyped_data();
    void companyNameAsTyped();
    void jasProtocol_data();
    void jasProtocol();
    void directoryWithoutEncryptionRefused();
    void companyWithoutEncryptionReached();

    void firstShowingWithoutFile_data();
    void firstShowingWithoutFile();
    void rememberedAcrossRuns();
    void passwordKeptAfterFailedAttempt();
    void typingChangesRecord();
    void unreadableFileAtShowing_data();
    void unreadableFileAtShowing();
    void unwritableFileStopsLogin();

private:
    // Built once in initTestCase and shared by every test; hashedPasswords adds one more user here
    // per data row, using the row's tag to keep the user names distinct.
    std::unique_ptr<Company> hashed_;    // HashSHA2: ana, dan, "ion ", " Maria Ionescu "
    std::unique_ptr<Company> plain_;     // plain passwords: ana
    std::unique_ptr<Company> inactive_;  // the application row inactive
    std::unique_ptr<Company> noApp_;     // no application row for this program
    std::unique_ptr<Company> noColumn_;  // emitent without web_theme
    // Rebuilt in init for every test, so a remembered-login file written by one test is never seen
    // by the next; firstShowingWithoutFile relies on starting with no file at all.
    std::unique_ptr<fixture::ConfigHome> config_;
};

void TestLogin::initTestCase() {
    // The refusal messages embed the program's title, so the rows of messages_data only hold if
    // the title really is kTitle.
    QCOMPARE(ui::applicationTitle(), kTitle);
    // Any exception while building the companies fails the whole test case through QFAIL rather
    // than leaving half-built companies for the tests.
    try {
        hashed_ = std::make_unique<Company>("login_hash");
        hashed_->addUser("ana", "ana123", true, true, "SEDIU CLUJ", "operator");
        // dan and "ion " get false as the fourth argument; they are the two users that
        // messages_data expects to be refused the application.
        hashed_->addUser("dan", "dan123", true, false);
        hashed_->addUser("ion ", "ion123", true, false);
        hashed_->addUser(" Maria Ionescu ", "m", true, true, "DEPOZIT", "sef");
        // Built with std::nullopt where the other companies take a hash type, so its directory row
        // carries none; its user is added with false as the third argument.
        plain_ = std::make_unique<Company>("login_plain", std::nullopt);
        plain_->addUser("ana", "ana123", false, true, "PUNCT 2", "operator");
        inactive_ = std::make_unique<Company>("login_inactive");
        inactive_->addUser("ana", "ana123", true);
        // Sets this program's application row to inactive, while noApp below deletes the row
        // instead; both must end in the same "nu este disponibila" message.
        inactive_->superuser().exec("update aplicatie_mob set activ = false where aplicatie_mob = $1",
                                    {fixture::title()});
        noApp_ = std::make_unique<Company>("login_noapp");
        noApp_->addUser("ana", "ana123", true);
        noApp_->superuser().exec("delete from aplicatie_mob where aplicatie_mob = $1", {fixture::title()});
        noColumn_ = std::make_unique<Company>("login_nocolumn");
        noColumn_->addUser("ana", "ana123", true);
        // Dropping web_theme leaves dsEmitent without a column it declares, so the attempt ends
        // with that query's own error text, "dsEmitent: Field 'web_theme' not found.".
        noColumn_->superuser().exec("alter table emitent drop column web_theme");
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
}

void TestLogin::cleanupTestCase() {
    // The shared companies are released in the reverse of the order initTestCase built them.
    noColumn_.reset();
    noApp_.reset();
    inactive_.reset();
    plain_.reset();
    hashed_.reset();
}

void TestLogin::init() { config_ = std::make_unique<fixture::ConfigHome>(); }

void TestLogin::cleanup() { config_.reset(); }

// ---------------------------------------------------------------------------
// Design

void TestLogin::design_data() {
    // Each row names one control and gives its top-left position and size, its caption, and its
    // font size in pixels.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fontPixels");
    QTest::newRow("Label1") << "Label1" << QRect(16, 24, 50, 14) << "Company" << 12;
    QTest::newRow("Label2") << "Label2" << QRect(16, 56, 55, 14) << "UserName" << 12;
    QTest::newRow("Label3") << "Label3" << QRect(16, 88, 51, 14) << "Password" << 12;
    QTest::newRow("Edit1") << "Edit1" << QRect(77, 22, 268, 21) << "" << 11;
    QTest::newRow("Edit2") << "Edit2" << QRect(77, 54, 268, 21) << "" << 11;
    QTest::newRow("Edit3") << "Edit3" << QRect(77, 86, 268, 21) << "" << 11;
    QTest::newRow("Button1") << "Button1" << QRect(77, 120, 75, 30) << "Login" << 11;
}

void TestLogin::design() {
    QFETCH(QString, control);
    QFETCH(QRect, place);
    QFETCH(QString, text);
    QFETCH(int, fontPixels);
    Login l;
    l.show();
    // The window title and client size are checked on every row, along with the single control the
    // row names.
    QCOMPARE(l.form.windowTitle(), QStringLiteral("frmLogin"));
    QCOMPARE(l.form.size(), QSize(362, 158));
    auto* w = l.form.findChild<QWidget*>(control);
    QVERIFY(w != nullptr);
    QCOMPARE(w->pos(), place.topLeft());
    // For a label only the row's position is checked; its width and height come from its caption,
    // so the row's size is not compared.
    if (qobject_cast<QLabel*>(w) != nullptr)
        QCOMPARE(w->size(), w->sizeHint());  // sized to the caption
    else
        QCOMPARE(w->size(), place.size());
    QCOMPARE(w->font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(w->font().pixelSize(), fontPixels);
    if (auto* label = qobject_cast<QLabel*>(w)) QCOMPARE(label->text(), text);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        QCOMPARE(edit->text(), text);
        // 32767 is QLineEdit's own default maximum length, so none of the boxes sets a limit.
        QCOMPARE(edit->maxLength(), 32767);  // no limit of its own
    }
    if (auto* button = qobject_cast<QPushButton*>(w)) {
        QCOMPARE(button->text(), text);
        // Being the default button is what makes Return in any box press Login, as
        // enterPressesLogin checks.
        QVERIFY(button->isDefault());
    }
    // Login is the only button: there is no cancel button.
    QCOMPARE(l.form.findChildren<QPushButton*>().size(), 1);
}

void TestLogin::passwordShownAsStars() {
    Login l;
    l.show();
    // "pa ă1" has five characters, a space and a non-ASCII letter among them, so the masked
    // display must show exactly five stars while text() keeps the real characters.
    fixture::typeText(l.form.Edit3, QStringLiteral("pa ă1"));
    QCOMPARE(l.form.Edit3->text(), QStringLiteral("pa ă1"));
    QCOMPARE(l.form.Edit3->displayText(), QStringLiteral("*****"));
    // Only the password box is masked; the company box echoes normally.
    QCOMPARE(l.form.Edit1->echoMode(), QLineEdit::Normal);
}

void TestLogin::tabOrderAndFocus() {
    Login l;
    l.show();
    l.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&l.form));
    // Once the window is active, focus starts in the password box, not the company box.
    QCOMPARE(QApplication::focusWidget(), l.form.Edit3);
    // Each Tab moves on from wherever focus is, so starting in Edit3 the order runs Button1,
    // Edit1, Edit2 and back to Edit3, a full cycle of the four controls.
    const QList<QWidget*> order{l.form.Button1, l.form.Edit1, l.form.Edit2, l.form.Edit3};
    for (QWidget* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void TestLogin::enterPressesLogin_data() {
    QTest::addColumn<QString>("box");
    QTest::newRow("company box") << "Edit1";
    QTest::newRow("user-name box") << "Edit2";
    QTest::newRow("password box") << "Edit3";
}

void TestLogin::enterPressesLogin() {
    QFETCH(QString, box);
    BoxRecorder rec;
    Login l;
    l.show();
    l.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&l.form));
    // A company name that is not in the directory makes the attempt fail at once with a single
    // known message, whichever box Return was pressed in.
    l.enter(QStringLiteral("Nu exista nicaieri"), QStringLiteral("ana"), QStringLiteral("x"));
    auto* edit = l.form.findChild<QLineEdit*>(box);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(rec.texts(), QStringList{QStringLiteral("Companie inexistenta.")});
    // The remembered-login file exists even though the attempt failed, so the login is saved
    // before the company is looked up.
    QVERIFY(QFileInfo::exists(config_->file()));
}

void TestLogin::closingGivesCancel() {
    BoxRecorder rec;
    Login l;
    bool escapeKept = false;
    // ShowModal blocks, so the test's actions run from a callback that fires once the modal window
    // is up.
    fixture::whenModal([&](QWidget* w) {
        QTest::keyClick(w, Qt::Key_Escape);  // no cancel button: Escape does nothing
        escapeKept = w->isVisible();
        w->close();
    });
    // Closing the window is the only way out other than a successful login, and it yields
    // mrCancel.
    QCOMPARE(l.form.ShowModal(), int(TfrmLogin::mrCancel));
    QVERIFY(escapeKept);
    QVERIFY(!l.form.isVisible());
    // No message box and an empty glNumeFirma show that closing started no login attempt at all.
    QVERIFY(rec.boxes.empty());
    QVERIFY(l.dm.glNumeFirma.isEmpty());
}

// ---------------------------------------------------------------------------
// The login's messages and results

void TestLogin::messages_data() {
    QTest::addColumn<QString>("company");  // key of the company, or a name not in the directory
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");  // as shown; "~text" when the shown text contains text
    QTest::newRow("no such company") << "Nu exista" << "ana" << "ana123" << "Companie inexistenta.";
    // The hashed company's rows are looked up by key in messages(); the other names are typed as
    // they stand.
    QTest::newRow("wrong password") << "hashed" << "ana" << "ana124" << "User, Password eronate.";
    // User names are compared case-sensitively, so "Ana" is refused like a wrong password.
    QTest::newRow("user in another case") << "hashed" << "Ana" << "ana123" << "User, Password eronate.";
    // The SHA-256 hex digest of the right password is refused: what is typed is hashed again, so
    // typing the stored digest never matches it.
    QTest::newRow("digest typed as password") << "hashed" << "ana"
                                              << QString::fromLatin1(QCryptographicHash::hash(
                                                     "ana123", QCryptographicHash::Sha256).toHex())
                                              << "User, Password eronate.";
    QTest::newRow("application inactive") << "inactive" << "ana" << "ana123"
                                          << "Aplicatia tst_login nu este disponibila.";
    QTest::newRow("application missing") << "noApp" << "ana" << "ana123"
                                         << "Aplicatia tst_login nu este disponibila.";
    QTest::newRow("not granted") << "hashed" << "dan" << "dan123"
                                 << "Aplicatia tst_login nu este disponibila pentru user-ul dan.";
    // The user name stands verbatim at the end; a trailing space gets no full stop.
    QTest::newRow("not granted, trailing space") << "hashed" << "ion " << "ion123"
                                                 << "Aplicatia tst_login nu este disponibila pentru user-ul ion ";
    // A failing query reports its own error text through the same message box as the login's own
    // messages.
    QTest::newRow("declared column missing") << "noColumn" << "ana" << "ana123"
                                             << "dsEmitent: Field 'web_theme' not found.";
}

void TestLogin::messages() {
    QFETCH(QString, company);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, message);
    // Maps the row keys to the shared companies; a key missing from this map is typed into the
    // company box as it stands, as with "Nu exista".
    const std::map<QString, Company*> companies{{"hashed", hashed_.get()},
                                                {"inactive", inactive_.get()},
                                                {"noApp", noApp_.get()},
                                                {"noColumn", noColumn_.get()}};
    const QString typedCompany = companies.count(company) ? companies.at(company)->qname() : company;
    BoxRecorder rec;
    Login l;
    l.show();
    l.enter(typedCompany, user, password);
    l.press();
    // Each failing row shows exactly one box, and that box must carry the row's text, the program
    // title as its caption, and the error kind.
    QCOMPARE(rec.texts(), QStringList{message});
    QCOMPARE(rec.boxes[0].caption, kTitle);
    QCOMPARE(rec.boxes[0].kind, ui::MessageBox::Kind::Error);
    // The window stays open with the three boxes as they were.
    QVERIFY(l.form.isVisible());
    // The result is still 0, while a successful login makes it QDialog::Accepted, as
    // hashedPasswords checks.
    QCOMPARE(l.form.result(), 0);
    QCOMPARE(l.boxes(), (QStringList{typedCompany, user, password}));
}

void TestLogin::failedAttemptLeavesBehind_data() {
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("companyFound");
    QTest::addColumn<bool>("grantQueryOpen");
    // The three rows stop at successive checks: the company is not found, then the password is
    // wrong, then the user is not granted the program; only the last one gets as far as opening
    // the grant query.
    QTest::newRow("no such company") << "Nu exista" << "ana" << false << false;
    QTest::newRow("wrong password") << "hashed" << "ana" << true << false;
    QTest::newRow("not granted") << "hashed" << "dan" << true << true;
}

void TestLogin::failedAttemptLeavesBehind() {
    QFETCH(QString, company);
    QFETCH(QString, user);
    QFETCH(bool, companyFound);
    QFETCH(bool, grantQueryOpen);
    const QString typedCompany = company == QLatin1String("hashed") ? hashed_->qname() : company;
    // dan gets his right password, so his attempt passes the password check and fails only on the
    // grant; the other rows use a wrong password.
    const QString password = user == QLatin1String("dan") ? QStringLiteral("dan123") : QStringLiteral("gresit");
    BoxRecorder rec;
    Login l;
    l.show();
    l.enter(typedCompany, user, password);
    l.press();
    // Exactly one box per failed attempt, whichever check stopped it.
    QCOMPARE(rec.boxes.size(), size_t{1});

    // The file already holds this attempt's company and user name.
    QCOMPARE(fileRecord(config_->file()), std::optional(LoginTable::Record{typedCompany, user}));
    // glNumeFirma is set; the other fields are untouched.
    QCOMPARE(l.dm.glNumeFirma, typedCompany);
    // None of these is set until every check has passed, so a failure at any of the three points
    // leaves them all empty.
    for (const QString* f : {&l.dm.glUser, &l.dm.glUserPass, &l.dm.glDataBase, &l.dm.glUserRol, &l.dm.glEuPL,
                             &l.dm.glJasIP, &l.dm.glJasProtocol})
        QVERIFY(f->isEmpty());
    // conVek points at the company once it was found.
    if (companyFound) {
        // Once the company is found, conVek points at the test host and port and at the company's
        // database, with SSL relaxed to Prefer.
        QCOMPARE(l.dm.conVek.server(), testdb::env().host);
        QCOMPARE(l.dm.conVek.port(), testdb::env().port);
        QCOMPARE(l.dm.conVek.database(), hashed_->database());
        QCOMPARE(l.dm.conVek.sslMode(), db::SslMode::Prefer);
    } else {
        // When the company is not found, conVek keeps the values it has when nothing has touched
        // it, which unwritableFileStopsLogin also expects.
        QCOMPARE(l.dm.conVek.server(), std::string());
        QCOMPARE(l.dm.conVek.database(), std::string("vek1"));
        QCOMPARE(l.dm.conVek.sslMode(), db::SslMode::Require);
    }
    // The lookup, user and application queries are closed on every failure; only the grant query
    // can be left open, and then with no rows.
    QVERIFY(!l.form.dsVekMobil.active());
    QVERIFY(!l.dm.dsEmitent.active());
    QVERIFY(!l.dm.dsAplicatieMob.active());
    QVERIFY(!l.dm.dsEu.active());
    QCOMPARE(l.dm.dsAplicatieMobEmitent.active(), grantQueryOpen);
    if (grantQueryOpen) QCOMPARE(l.dm.dsAplicatieMobEmitent.recordCount(), size_t{0});
    // The directory connection requires SSL whatever the outcome.
    QCOMPARE(l.dm.conVekMob.sslMode(), db::SslMode::Require);
    // A failed attempt leaves the typed password in its box.
    QCOMPARE(l.form.Edit3->text(), password);
}

void TestLogin::successfulLogin_data() { fixture::sessionCases(); }

void TestLogin::successfulLogin() {
    QFETCH(QString, company);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, workPoint);
    QFETCH(QString, role);
    // The key "plain" picks the plain-password company; any other key picks the hashed one.
    const Company& c = company == QLatin1String("plain") ? *plain_ : *hashed_;
    BoxRecorder rec;
    Login l;
    // Typing and pressing happen inside the modal callback, because ShowModal does not return
    // until the window is closed.
    fixture::whenModal([&](QWidget*) {
        l.enter(c.qname(), user, password);
        l.press();
    });
    QCOMPARE(l.form.ShowModal(), int(TfrmLogin::mrOk));
    QVERIFY(rec.boxes.empty());
    QVERIFY(!l.form.isVisible());
    // After a successful login the password box is cleared, unlike after a failed attempt.
    QCOMPARE(l.form.Edit3->text(), QString());

    QCOMPARE(l.dm.glNumeFirma, c.qname());
    QCOMPARE(l.dm.glUser, user);
    QCOMPARE(l.dm.glUserPass, password);
    QCOMPARE(l.dm.glDataBase, c.qdatabase());
    QCOMPARE(l.dm.glUserRol, role);
    QCOMPARE(l.dm.glEuPL, workPoint);
    QCOMPARE(l.dm.glJasIP, QStringLiteral("rapoarte.exemplu.ro"));  // the template's company record
    // The template's report host "rapoarte.exemplu.ro" contains no "8080", so the protocol falls
    // back to https.
    QCOMPARE(l.dm.glJasProtocol, QStringLiteral("https"));

    // After a success the grant query and the company record stay open; every other query of the
    // login is closed.
    QVERIFY(l.dm.dsEu.active());
    QVERIFY(l.dm.dsAplicatieMobEmitent.active());
    QVERIFY(!l.dm.dsEmitent.active());
    QVERIFY(!l.dm.dsAplicatieMob.active());
    QVERIFY(!l.form.dsVekMobil.active());
    QCOMPARE(l.dm.conVek.sslMode(), db::SslMode::Prefer);
    QCOMPARE(l.dm.conVekMob.sslMode(), db::SslMode::Require);
    QVERIFY(l.dm.conVekMob.connected());  // the directory stays connected
    QVERIFY(!l.dm.conVek.connected());    // the company connection is released when idle

    // The password is never written.
    QFile f(config_->file());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // A password shorter than two characters, such as "m" in initTestCase, could occur anywhere in
    // the file's text, so only longer passwords are checked for absence.
    QVERIFY(!bytes.contains(password.toUtf8()) || password.size() < 2);
    // Nor may the file hold the password's SHA-256 hex digest.
    QVERIFY(!bytes.contains(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex()));
}

// The company's record is read after the user's fields are set: an error
// there leaves them set and the report server's fields as they were.
void TestLogin::companyRecordFailureKeepsUserFields() {
    Company company("login_noeu");
    company.addUser("ana", "ana123", true, true, "SEDIU", "operator");
    // Dropping gln breaks only dsEu, which is read last, after every check has passed and the
    // user's fields are set.
    company.superuser().exec("alter table eu drop column gln");
    BoxRecorder rec;
    Login l;
    l.show();
    l.enter(company.qname(), QStringLiteral("ana"), QStringLiteral("ana123"));
    l.press();
    QCOMPARE(rec.texts(), QStringList{QStringLiteral("dsEu: Field 'gln' not found.")});
    QCOMPARE(l.dm.glNumeFirma, company.qname());
    QCOMPARE(l.dm.glUser, QStringLiteral("ana"));
    QCOMPARE(l.dm.glUserPass, QStringLiteral("ana123"));
    QCOMPARE(l.dm.glDataBase, company.qdatabase());
    QCOMPARE(l.dm.glUserRol, QStringLiteral("operator"));
    QCOMPARE(l.dm.glEuPL, QStringLiteral("SEDIU"));
    // The report server's fields come from the company record that failed to load, so they stay
    // empty.
    QCOMPARE(l.dm.glJasIP, QString());
    QCOMPARE(l.dm.glJasProtocol, QString());
    QVERIFY(l.form.isVisible());
    QCOMPARE(l.form.result(), 0);
    // The window stays open with all three boxes as typed, just as after a failed check.
    QCOMPARE(l.boxes(), (QStringList{company.qname(), "ana", "ana123"}));
    QVERIFY(!l.form.dsVekMobil.active());
    QVERIFY(!l.dm.dsEmitent.active());
    QVERIFY(!l.dm.dsAplicatieMob.active());
}

void TestLogin::hashedPasswords_data() { fixture::hashTypeCases(); }

void TestLogin::hashedPasswords() {
    // The outcome depends on the row's hash type together with whether the user's password was
    // stored hashed (the third argument of addUser).
    QFETCH(std::optional<std::string>, hashType);
    QFETCH(bool, storedHashed);
    QFETCH(QString, password);
    QFETCH(bool, succeeds);
    // One user and one directory row per case, on the hashed company's database.
    const std::string user = std::string("user ") + QTest::currentDataTag();
    hashed_->addUser(user, password.toStdString(), storedHashed);
    // A directory row of its own per case, named after the company and the data tag, pointing at
    // the hashed company's database with this case's hash type.
    DirectoryRow row(hashed_->name() + " / " + QTest::currentDataTag(), hashed_->database(), hashType);

    BoxRecorder rec;
    Login l;
    l.show();
    l.enter(row.qname(), QString::fromStdString(user), password);
    l.press();
    if (succeeds) {
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(l.form.result(), int(QDialog::Accepted));
        QCOMPARE(l.dm.glUserPass, password);  // as typed, never the digest
    } else {
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("User, Password eronate.")});
    }
}

void TestLogin::firstDirectoryRowUsed_data() { fixture::firstDirectoryRowCases(); }

void TestLogin::firstDirectoryRowUsed() {
    QFETCH(bool, goodFirst);
    // A different name per case keeps one case's pair of rows apart from the other's.
    const std::string name = hashed_->name() + (goodFirst ? " twice A" : " twice B");
    const std::string missing = "nu_exista_" + hashed_->database();
    std::optional<DirectoryRow> first, second;
    // Two directory rows share one name, one pointing at the real database and one at a database
    // that does not exist; first is created before second, and the test expects the earlier row to
    // be the one used.
    first.emplace(name, goodFirst ? hashed_->database() : missing, std::string("HashSHA2"));
    second.emplace(name, goodFirst ? missing : hashed_->database(), std::string("HashSHA2"));

    BoxRecorder rec;
    Login l;
    l.show();
    l.enter(QString::fromStdString(name), QStringLiteral("ana"), QStringLiteral("ana123"));
    l.press();
    if (goodFirst) {
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(l.dm.glDataBase, hashed_->qdatabase());
    } else {
        QCOMPARE(rec.boxes.size(), size_t{1});
        // With the missing database first, the server's own "does not exist" error for that
        // database name is shown unchanged in the box.
        QVERIFY2(rec.boxes[0].text.contains(QString::fromStdString(missing)) &&
                     rec.boxes[0].text.contains(QLatin1String("does not exist")),
                 qPrintable(rec.boxes[0].text));
        // conVek is left pointing at the missing database the first row named.
        QCOMPARE(l.dm.conVek.database(), missing);
    }
}

void TestLogin::companyNameAsTyped_data() {
    // "lower" is a marker, not a pattern: it stands for the directory name in lower case.
    QTest::addColumn<QString>("typed");   // %1 stands for the directory's name
    QTest::addColumn<bool>("found");
    QTest::newRow("exact") << "%1" << true;
    QTest::newRow("lower case") << "lower" << false;
    QTest::newRow("leading space") << " %1" << false;
    QTest::newRow("trailing space") << "%1 " << false;
}

void TestLogin::companyNameAsTyped() {
    QFETCH(QString, typed);
    QFETCH(bool, found);
    const QString name = hashed_->qname();
    // For a name N, the row " %1" types " N"; no trimming or case folding is applied, so only the
    // exact name is found.
    const QString company = typed == QLatin1String("lower") ? name.toLower() : typed.arg(name);
    BoxRecorder rec;
    Login l;
    l.show();
    l.enter(company, QStringLiteral("ana"), QStringLiteral("ana123"));
    l.press();
    QCOMPARE(rec.texts(), found ? QStringList() : QStringList{QStringLiteral("Companie inexistenta.")});
    // glNumeFirma takes the company text exactly as typed, found or not.
    QCOMPARE(l.dm.glNumeFirma, company);
}

void TestLogin::jasProtocol_data() {
    QTest::addColumn<std::optional<std::string>>("jasIp");
    QTest::addColumn<QString>("protocol");
    using J = std::optional<std::string>;
    // The protocol is http when "8080" appears anywhere in the report address, even inside "18080"
    // or at the very start, and https otherwise; "808.080.ro" holds the digits but never the four
    // in a row.
    QTest::newRow("port 8080") << J("rapoarte.firma.ro:8080/jasperserver") << "http";
    QTest::newRow("8080 inside a longer number") << J("10.0.0.5:18080") << "http";
    QTest::newRow("8080 at the start") << J("8080.firma.ro") << "http";
    QTest::newRow("port 8443") << J("rapoarte.firma.ro:8443") << "https";
    QTest::newRow("808 and 080") << J("808.080.ro") << "https";
    QTest::newRow("empty") << J("") << "https";
    // A NULL report address behaves like an empty one: an empty glJasIP and https.
    QTest::newRow("NULL") << J() << "https";
}

void TestLogin::jasProtocol() {
    QFETCH(std::optional<std::string>, jasIp);
    QFETCH(QString, protocol);
    // A fresh company per row, because the update below rewrites jas_ip and the shared companies
    // must keep the template's value.
    Company company("login_jas");
    company.addUser("ana", "ana123", true);
    company.superuser().exec("update eu set jas_ip = $1", {jasIp});
    BoxRecorder rec;
    Login l;
    l.show();
    l.enter(company.qname(), QStringLiteral("ana"), QStringLiteral("ana123"));
    l.press();
    QCOMPARE(rec.texts(), QStringList());
    // value_or("") maps the NULL row to the empty string that glJasIP is expected to hold.
    QCOMPARE(l.dm.glJasIP, QString::fromStdString(jasIp.value_or("")));
    QCOMPARE(l.dm.glJasProtocol, protocol);
}

void TestLogin::directoryWithoutEncryptionRefused() {
    BoxRecorder rec;
    Login l;
    // Re-points the directory at the cluster without SSL, replacing the SSL cluster the Login
    // constructor chose.
    fixture::pointAtTestDirectory(l.dm, testdb::Cluster::NoSsl);
    l.show();
    l.enter(hashed_->qname(), QStringLiteral("ana"), QStringLiteral("ana123"));
    l.press();
    // The directory connection requires SSL, so the cluster without it refuses, and the
    // connection's error is shown as it stands.
    QCOMPARE(rec.texts(), QStringList{QStringLiteral("SSL connection is not allowed.")});
    // glNumeFirma is set before the directory is reached, so it holds the typed name even though
    // nothing was connected.
    QCOMPARE(l.dm.glNumeFirma, hashed_->qname());
    QVERIFY(!l.dm.conVekMob.connected());
    QCOMPARE(l.dm.conVek.database(), std::string("vek1"));
}

void TestLogin::companyWithoutEncryptionReached() {
    // Only the company's own database lives on the cluster without SSL; the directory stays on the
    // SSL cluster.
    Company company("login_nossl", std::string("HashSHA2"), testdb::Cluster::NoSsl);
    company.addUser("ana", "ana123", true);
    BoxRecorder rec;
    Login l;
    l.show();
    l.enter(company.qname(), QStringLiteral("ana"), QStringLiteral("ana123"));
    l.press();
    QCOMPARE(rec.texts(), QStringList());
    QCOMPARE(l.dm.glDataBase, company.qdatabase());
    // conVek uses Prefer, so it accepts the unencrypted cluster, reached on its own port.
    QCOMPARE(l.dm.conVek.port(), testdb::env().portNoSsl);
}

// ---------------------------------------------------------------------------
// The remembered login

void TestLogin::firstShowingWithoutFile_data() {
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("record");
    // A file is written only when the company box or the user box holds something; with both empty
    // the file gives no record.
    QTest::newRow("nothing typed") << "" << "" << false;
    QTest::newRow("company typed") << "Nu exista" << "" << true;
    QTest::newRow("user typed") << "" << "ana" << true;
    QTest::newRow("both typed") << "Nu exista" << "ana" << true;
}

void TestLogin::firstShowingWithoutFile() {
    QFETCH(QString, company);
    QFETCH(QString, user);
    QFETCH(bool, record);
    BoxRecorder rec;
    Login l;
    l.show();
    // dsLogin is open from the first showing even though no file exists yet, and showing alone
    // creates none.
    QVERIFY(l.form.dsLogin.active());
    QCOMPARE(l.boxes(), (QStringList{"", "", ""}));
    QVERIFY(!QFileInfo::exists(config_->file()));
    // typeText, unlike setText, goes through the binding that copies the typed text into dsLogin,
    // as typingChangesRecord shows.
    fixture::typeText(l.form.Edit1, company);
    fixture::typeText(l.form.Edit2, user);
    l.press();
    QCOMPARE(rec.texts(), QStringList{QStringLiteral("Companie inexistenta.")});
    const auto saved = fileRecord(config_->file());
    QCOMPARE(saved.has_value(), record);
    if (record) QCOMPARE(*saved, (LoginTable::Record{company, user}));
}

void TestLogin::rememberedAcrossRuns() {
    {
        BoxRecorder rec;
        Login first;
        first.show();
        first.enter(QStringLiteral("Nu exista SRL"), QStringLiteral("ana"), QStringLiteral("secret"));
        first.press();
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("Companie inexistenta.")});
    }
    BoxRecorder rec;
    Login later;
    later.show();
    later.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&later.form));
    // Company and user come back from the file; the password never does.
    QCOMPARE(later.boxes(), (QStringList{"Nu exista SRL", "ana", ""}));
    // With company and user filled in, focus lands in the password box ready for typing.
    QCOMPARE(QApplication::focusWidget(), later.form.Edit3);
    QVERIFY(rec.boxes.empty());
}

void TestLogin::passwordKeptAfterFailedAttempt() {
    BoxRecorder rec;
    Login l;
    l.show();
    l.enter(hashed_->qname(), QStringLiteral("ana"), QStringLiteral("gresit"));
    l.press();
    QCOMPARE(rec.boxes.size(), size_t{1});
    // The same window object is closed and shown again, so anything it kept in memory would show
    // up on the second showing.
    l.form.close();
    QVERIFY(!l.form.isVisible());
    // Something else wrote the file meanwhile: the next showing reloads it.
    LoginTable other;
    // A second, separate LoginTable overwrites the file while the window is hidden.
    other.open();
    other.setValue(LoginTable::Field::Company, QStringLiteral("Alta"));
    other.setValue(LoginTable::Field::Username, QStringLiteral("dan"));
    other.saveToFile(config_->file());
    l.show();
    // Company and user are reloaded from the rewritten file, while the password box, which is not
    // bound, keeps "gresit".
    QCOMPARE(l.boxes(), (QStringList{"Alta", "dan", "gresit"}));
}

void TestLogin::typingChangesRecord() {
    Login l;
    l.show();
    // Before any typing there is no record at all, not a record of empty strings.
    QVERIFY(!l.form.dsLogin.record());
    fixture::typeText(l.form.Edit2, QStringLiteral("an"));
    // Typing only into the user box creates the record, with a null company.
    QCOMPARE(l.form.dsLogin.record(), std::optional(LoginTable::Record{QString(), QStringLiteral("an")}));
    fixture::typeText(l.form.Edit1, QStringLiteral("Ț"));
    QCOMPARE(l.form.dsLogin.record(), std::optional(LoginTable::Record{QStringLiteral("Ț"), QStringLiteral("an")}));
    // Editing, not only typing, updates the bound field: one Backspace turns "an" into "a".
    QTest::keyClick(l.form.Edit2, Qt::Key_Backspace);
    QCOMPARE(l.form.dsLogin.value(LoginTable::Field::Username), QStringLiteral("a"));
    // The password box is not bound.
    fixture::typeText(l.form.Edit3, QStringLiteral("pw"));
    // Typing into the password box leaves the record as it was.
    QCOMPARE(l.form.dsLogin.record(), std::optional(LoginTable::Record{QStringLiteral("Ț"), QStringLiteral("a")}));
}

void TestLogin::unreadableFileAtShowing_data() {
    QTest::addColumn<QByteArray>("content");  // empty: a folder stands where the file should be
    QTest::newRow("not JSON") << QByteArray("{\"fields\": [ oops");
    QTest::newRow("wrong layout") << QByteArray("{\"tabela\": 1}");
    QTest::newRow("unreadable") << QByteArray();
}

void TestLogin::unreadableFileAtShowing() {
    QFETCH(QByteArray, content);
    if (content.isEmpty()) {
        // A directory made at the file's own path makes the load fail for a reason other than bad
        // contents.
        QVERIFY(QDir().mkpath(config_->file()));
    } else {
        QFile f(config_->file());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    BoxRecorder rec;
    Login l;
    // Text put into the company box before showing must not survive a failed load.
    l.form.Edit1->setText(QStringLiteral("inainte"));
    l.show();
    // The box appears after the window is up, not during show, so the count is polled until it
    // reaches one.
    QTRY_COMPARE(rec.boxes.size(), size_t{1});  // shown once the window is up
    // The message names the file that could not be read.
    QVERIFY(rec.boxes[0].text.contains(config_->file()));
    QCOMPARE(rec.boxes[0].kind, ui::MessageBox::Kind::Error);
    QVERIFY(l.form.isVisible());
    // After a failed load dsLogin is not open, and all three boxes are emptied.
    QVERIFY(!l.form.dsLogin.active());
    QCOMPARE(l.boxes(), (QStringList{"", "", ""}));

    // The folder is removed so that the save on the next press can write a file at that path.
    if (content.isEmpty()) QVERIFY(QDir().rmdir(config_->file()));
    // The next press of Login writes a good file with what the boxes show.
    l.enter(QStringLiteral("Nu exista"), QStringLiteral("ana"), QStringLiteral("x"));
    l.press();
    // The press still saves: the only new box is the company message, and the file now holds what
    // the boxes show.
    QCOMPARE(rec.boxes.size(), size_t{2});
    QCOMPARE(rec.boxes[1].text, QStringLiteral("Companie inexistenta."));
    QCOMPARE(fileRecord(config_->file()), std::optional(LoginTable::Record{"Nu exista", "ana"}));
    QCOMPARE(l.boxes(), (QStringList{"Nu exista", "ana", "x"}));
}

void TestLogin::unwritableFileStopsLogin() {
    // The roaming folder is a file: nothing can be written below it.
    const QString notAFolder = config_->path() + QStringLiteral("/plain-file");
    {
        QFile f(notAFolder);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    config_->pointAt(notAFolder);
    BoxRecorder rec;
    Login l;
    l.show();
    // With no file to load, showing raises no error even though the folder is unusable.
    QVERIFY(rec.boxes.empty());  // no file to load is no error
    l.enter(hashed_->qname(), QStringLiteral("ana"), QStringLiteral("ana123"));
    l.press();
    QCOMPARE(rec.boxes.size(), size_t{1});
    // The file is VekLurev.json under the roaming folder, with native separators, so on Windows
    // the expected text uses backslashes.
    const QString file = QDir::toNativeSeparators(notAFolder + QStringLiteral("/VekLurev.json"));
    QVERIFY2(rec.boxes[0].text.startsWith(QStringLiteral("Fisierul \"%1\" nu poate fi scris: ").arg(file)),
             qPrintable(rec.boxes[0].text));
#ifndef _WIN32
    // Windows words the reason its own way (and Wine another).
    QVERIFY2(rec.boxes[0].text.contains(QLatin1String("Not a directory")), qPrintable(rec.boxes[0].text));
#endif
    // Nothing else happened.
    QCOMPARE(l.dm.glNumeFirma, QString());
    // The save fails before anything else: the directory connection was never attempted, conVek is
    // untouched, and the boxes keep what was typed.
    QCOMPARE(l.dm.conVekMob.connectCount(), 0L);
    QCOMPARE(l.dm.conVek.database(), std::string("vek1"));
    QCOMPARE(l.form.result(), 0);
    QCOMPARE(l.boxes(), (QStringList{hashed_->qname(), "ana", "ana123"}));
}

// Creates a full QApplication, which the login window and its focus and key tests need.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
