// Who a person sees in front: the login and collections windows belong to the
// main window (transient for it, so they stay above it); every box belongs to
// the window the person was working in, also right after the file dialog,
// when the window manager may have activated another window; and the run
// leaves nothing in the user's folders but the remembered-login file.
//
// The program's own application object (ui::Application) runs here, as it
// records the window whose click is being handled.
#include "../session/login_fixture.h"
#include "app/program.h"
#include "app/program_objects.h"
#include "app/u_fMenuParvolen.h"
#include "collections/u_fImportIncasariSameday.h"
#include "os/os.h"
#include "session/u_dmCon.h"
#include "session/u_frmLogin.h"
#include "ui/application.h"
#include "ui/file_dialogs.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>
#include <QtTest>

#include <memory>

using fixture::BoxRecorder;

namespace {

QWindow* transientParentOf(QWidget* w) {
    return w->windowHandle() != nullptr ? w->windowHandle()->transientParent() : nullptr;
}

// Every file below a folder, relative to it.
QStringList filesBelow(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

}  // namespace

class TestOwners : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void windowsAreTransientForMainWindow();
    void boxAfterFileDialogBelongsToWorkingWindow_data();
    void boxAfterFileDialogBelongsToWorkingWindow();
    void realBoxIsTransientForWorkingWindow();
    void onlyRememberedLoginFileWritten();
    void designFacesAndNoClippedCaption();

private:
    // Starts the program's objects, logs ana in through the login window
    // and opens the collections window.
    void startAndLogIn();
    void stop();

    std::unique_ptr<fixture::Company> company_;
    std::unique_ptr<ProgramObjects> objects_;
};

void TestOwners::initTestCase() {
    try {
        company_ = std::make_unique<fixture::Company>("owners");
        company_->addUser("ana", "ana123", true);
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
}

void TestOwners::cleanupTestCase() { company_.reset(); }

void TestOwners::startAndLogIn() {
    objects_ = std::make_unique<ProgramObjects>();
    fixture::pointAtTestDirectory(*dmCon);
    TfMenuParvolen& m = *fMenuParvolen;
    m.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m));
    QWindow* loginParent = nullptr;
    fixture::whenModal([&](QWidget* w) {
        loginParent = transientParentOf(w);
        fixture::retype(frmLogin->Edit1, company_->qname());
        fixture::retype(frmLogin->Edit2, QStringLiteral("ana"));
        fixture::retype(frmLogin->Edit3, QStringLiteral("ana123"));
        QTest::mouseClick(frmLogin->Button1, Qt::LeftButton);
    });
    QTest::mouseClick(m.ButtonLogin, Qt::LeftButton);
    QVERIFY(m.PanelMenu->isVisible());
    QCOMPARE(loginParent, m.windowHandle());
    QTest::mouseClick(m.ButtonImportSameday, Qt::LeftButton);
    QVERIFY(QTest::qWaitForWindowActive(fImportIncasariSameday));
}

void TestOwners::stop() {
    objects_.reset();
    QVERIFY(fMenuParvolen == nullptr);
}

void TestOwners::windowsAreTransientForMainWindow() {
    BoxRecorder rec;
    startAndLogIn();
    QCOMPARE(rec.texts(), QStringList());
    QCOMPARE(transientParentOf(fImportIncasariSameday), fMenuParvolen->windowHandle());
    // A dialog-type window: X11 window managers get WM_TRANSIENT_FOR only for
    // those, and keep it above the main window; it has its buttons still.
    QCOMPARE(fImportIncasariSameday->windowHandle()->type(), Qt::Dialog);
    QVERIFY(fImportIncasariSameday->windowFlags().testFlags(Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint));
    QVERIFY(frmLogin->windowFlags().testFlag(Qt::Dialog));
    // Hidden and shown again: still the main window's.
    fImportIncasariSameday->close();
    QTest::mouseClick(fMenuParvolen->ButtonImportSameday, Qt::LeftButton);
    QCOMPARE(transientParentOf(fImportIncasariSameday), fMenuParvolen->windowHandle());
    stop();
}

void TestOwners::boxAfterFileDialogBelongsToWorkingWindow_data() {
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<QString>("message");
    QTest::newRow("cancelled") << std::optional<QString>() << "Nu s-a ales nici un fisier...";
    QTest::newRow("wrong extension") << std::optional<QString>(QStringLiteral("/tmp/raport.csv"))
                                     << "Extensia fisier trebuie sa fie \"xlsx\"";
}

void TestOwners::boxAfterFileDialogBelongsToWorkingWindow() {
    QFETCH(std::optional<QString>, answer);
    QFETCH(QString, message);
    BoxRecorder rec;
    startAndLogIn();
    TfImportIncasariSameday& c = *fImportIncasariSameday;
    QTest::mouseClick(c.ButtonCauta, Qt::LeftButton);
    QCOMPARE(rec.texts(), QStringList());

    // While the dialog is open the window manager activates the main window
    // (as it may when the dialog goes); the box still belongs to the
    // collections window, which is active again afterwards.
    QWidget* askedBy = nullptr;
    const auto previous = ui::setOpenFileChooser([&](QWidget* parent) {
        askedBy = parent;
        fMenuParvolen->activateWindow();
        [&] { QVERIFY(QTest::qWaitForWindowActive(fMenuParvolen)); }();
        return answer;
    });
    QTest::mouseClick(c.ButtonAlegeFisier, Qt::LeftButton);
    ui::setOpenFileChooser(previous);
    QCOMPARE(askedBy, static_cast<QWidget*>(&c));
    QCOMPARE(rec.texts(), QStringList{message});
    QCOMPARE(rec.boxes.back().owner.data(), static_cast<QWidget*>(&c));
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&c));

    // A box after the take-over's own messages: still the collections window's.
    QTest::mouseClick(c.ButtonImportaToateIncasarile, Qt::LeftButton);
    QCOMPARE(rec.boxes.back().owner.data(), static_cast<QWidget*>(&c));
    stop();
}

void TestOwners::realBoxIsTransientForWorkingWindow() {
    startAndLogIn();
    TfImportIncasariSameday& c = *fImportIncasariSameday;
    // "Cauta" was not pressed: the take-over refuses at once with a real box.
    QWidget* owner = nullptr;
    QWindow* transient = nullptr;
    fixture::whenModal([&](QWidget* w) {
        owner = w->parentWidget();
        transient = transientParentOf(w);
        auto* box = qobject_cast<QMessageBox*>(w);
        QVERIFY(box != nullptr);
        box->button(QMessageBox::Ok)->click();
    });
    fMenuParvolen->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(fMenuParvolen));
    c.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&c));
    QTest::mouseClick(c.ButtonAlegeFisier, Qt::LeftButton);
    QCOMPARE(owner, static_cast<QWidget*>(&c));
    QCOMPARE(transient, c.windowHandle());
    stop();
}

void TestOwners::onlyRememberedLoginFileWritten() {
    // main() pointed HOME and XDG_CONFIG_HOME (the roaming folder on Windows)
    // at folders of this test.
    const QString home = qEnvironmentVariable("HOME");
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    BoxRecorder rec;
    startAndLogIn();
    TfImportIncasariSameday& c = *fImportIncasariSameday;
    QTest::mouseClick(c.ButtonCauta, Qt::LeftButton);
    // The real dialog, opened twice: cancelled, then a folder entered and
    // cancelled again (Qt's dialog would remember both in its history).
    for (int i = 0; i < 2; ++i) {
        fixture::whenModal([&](QWidget* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            QVERIFY(d != nullptr);
            d->setDirectory(i == 0 ? QDir::tempPath() : home);
            d->reject();
        });
        QTest::mouseClick(c.ButtonAlegeFisier, Qt::LeftButton);
    }
    QCOMPARE(rec.texts(), QStringList(2, QStringLiteral("Nu s-a ales nici un fisier...")));
    stop();
    QCOMPARE(filesBelow(config), QStringList{QStringLiteral("VekLurev.json")});
    QStringList outsideConfig;
    for (const QString& f : filesBelow(home))
        if (!QDir(home).absoluteFilePath(f).startsWith(config + '/')) outsideConfig << f;
    QCOMPARE(outsideConfig, QStringList());
}

void TestOwners::designFacesAndNoClippedCaption() {
    ProgramObjects objects;
    auto family = [](const QFont& f) { return QFontInfo(f).family(); };
    // Segoe UI where the system has it, else its stand-in of the same widths.
    const QString segoe = QFontDatabase::families().contains(QStringLiteral("Segoe UI"))
                              ? QStringLiteral("Segoe UI")
                              : QStringLiteral("Liberation Sans");
    QCOMPARE(family(fMenuParvolen->font()), segoe);
    QCOMPARE(family(fMenuParvolen->Label1->font()), segoe);
    QCOMPARE(family(fImportIncasariSameday->font()), segoe);
    QCOMPARE(family(fImportIncasariSameday->Label7->font()), segoe);
    QCOMPARE(family(fImportIncasariSameday->Label3->font()), segoe);
    QCOMPARE(family(frmLogin->Label2->font()), QStringLiteral("Tahoma"));
    QCOMPARE(family(frmLogin->Edit2->font()), QStringLiteral("Tahoma"));
    QVERIFY(dmCon->cxStyleRepository1.cxStyle2.font.has_value());
#ifdef _WIN32
    // On Windows the grid's face is drawn in outlines: MS Sans Serif where
    // the system's is one, else its substitute (ui::loadDesignFonts).
    const QString grid = family(*dmCon->cxStyleRepository1.cxStyle2.font);
    QVERIFY2(QFontDatabase::isSmoothlyScalable(grid), qPrintable(grid));
    QVERIFY2((QStringList{QStringLiteral("MS Sans Serif")} + QFont::substitutes(QStringLiteral("MS Sans Serif")))
                 .contains(grid),
             qPrintable(grid));
#else
    QCOMPARE(family(*dmCon->cxStyleRepository1.cxStyle2.font), QStringLiteral("MS Sans Serif"));
#endif
    // The captions of the login window end before their boxes begin.
    for (auto [label, box] : {std::pair{frmLogin->Label1, frmLogin->Edit1}, std::pair{frmLogin->Label2, frmLogin->Edit2},
                              std::pair{frmLogin->Label3, frmLogin->Edit3}}) {
        const int textRight = label->x() + QFontMetrics(label->font()).horizontalAdvance(label->text());
        QVERIFY2(textRight < box->x(), qPrintable(label->text()));
    }
    // Label7 shows its caption whole, within the designed 116 pixels give or
    // take one where the face is Segoe UI or, on Linux, its stand-in. (Under
    // Wine the stand-in goes through Qt's own FreeType: 120 pixels.)
    QLabel* label7 = fImportIncasariSameday->Label7;
    const int advance = QFontMetrics(label7->font()).horizontalAdvance(label7->text());
    QVERIFY2(advance <= label7->width(), qPrintable(QString("%1 > %2").arg(advance).arg(label7->width())));
    bool designFace = segoe == QStringLiteral("Segoe UI");
#ifndef _WIN32
    designFace = true;
#endif
    if (designFace) QVERIFY2(advance <= 117, qPrintable(QString::number(advance)));
}

int main(int argc, char** argv) {
    // The user's own folders stay untouched: a home of this test's own.
    QTemporaryDir home;
    if (!home.isValid()) return 2;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
#ifdef _WIN32
    // On Windows the remembered-login file lives in the roaming folder.
    os::setRoamingAppDataOverride(QDir::toNativeSeparators(home.path() + QStringLiteral("/.config")).toStdString());
#endif
    ui::Application app(argc, argv);
    TestOwners t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_owners.moc"
