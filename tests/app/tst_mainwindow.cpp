// Program start and the main window: the four program-wide objects in their
// order, a failing start, the main window's design, the login switching the
// panels, one collections window, and closing the main window ending the run.
#include "../session/login_fixture.h"
#include "app/program.h"
#include "app/program_objects.h"
#include "session/u_dmCon.h"
#include "collections/u_fImportIncasariSameday.h"
#include "app/u_fMenuParvolen.h"
#include "session/u_frmLogin.h"
#include "support/hostile_text.h"
#include "ui/application.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

using fixture::BoxRecorder;

namespace {

// One observer callback as it was seen: the event text ("created X" or "destroyed X") and which of
// the four program-wide pointers were non-null at that moment.
struct Event {
    QString what;
    bool menu, dm, login, collections;  // which variables were set at that moment
};

// Builds an observer that appends an Event for each callback and throws when the event is "created
// " followed by failAt. The list is captured by reference, so it must outlive the ProgramObjects
// or runProgram call that holds the observer.
ProgramObserver recorder(QList<Event>& events, const QString& failAt = {}) {
    return [&events, failAt](std::string_view event, std::string_view name) {
        const QString what = QString::fromLatin1(event.data(), qsizetype(event.size())) + ' ' +
                             QString::fromLatin1(name.data(), qsizetype(name.size()));
        // The flags are read while the callback runs, so a "created X" entry shows whether X's
        // variable is already set when its creation is reported.
        events.push_back({what, fMenuParvolen != nullptr, dmCon != nullptr, frmLogin != nullptr,
                          fImportIncasariSameday != nullptr});
        if (what == "created " + failAt) throw std::runtime_error("Nu s-a putut crea " + failAt.toStdString());
    };
}

// Only the event texts, in order, so whole sequences can be compared with a QStringList.
QStringList whats(const QList<Event>& events) {
    QStringList w;
    for (const auto& e : events) w << e.what;
    return w;
}

// True when all four program-wide pointers are null; cleanup checks it after every test so that no
// test leaves program objects behind.
bool noProgramObjects() {
    return fMenuParvolen == nullptr && dmCon == nullptr && frmLogin == nullptr && fImportIncasariSameday == nullptr;
}

// Counts the times a widget passes from hidden to visible.
class ShowCounter : public QObject {
public:
    // Only non-spontaneous Show events are counted, that is those caused by a show() call rather
    // than by the window system. Returning false lets every event still reach the widget.
    int shows = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show && !e->spontaneous()) ++shows;
        return false;
    }
};

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void objectsCreatedInOrder();
    void failureWhileCreating_data();
    void failureWhileCreating();
    void startShowsMainWindowAndClosingItEnds();
    void design_data();
    void design();
    void versionLabelsAnchoredRight();
    void loginOkSwitchesPanels_data();
    void loginOkSwitchesPanels();
    void otherResultsChangeNothing_data();
    void otherResultsChangeNothing();
    void namesShownAsText_data() { hostile::addTexts(); }
    void namesShownAsText();
    void oneCollectionsWindow();

private:
    // company_ is the test company built once for all tests in initTestCase; config_ is a fresh
    // configuration home that init makes and cleanup drops around each test.
    std::unique_ptr<fixture::Company> company_;
    std::unique_ptr<fixture::ConfigHome> config_;
};

void TestMainWindow::initTestCase() {
    QCOMPARE(ui::applicationTitle(), QStringLiteral("tst_mainwindow"));
    try {
        // The fixture reports failures by throwing; QFAIL turns them into a failed initTestCase
        // instead of an uncaught exception. The second user keeps its leading and trailing spaces,
        // so that names typed with spaces can be tested.
        company_ = std::make_unique<fixture::Company>("mainwindow");
        company_->addUser("ana", "ana123", true);
        company_->addUser(" Ana Maria ", "am", true);
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
}

void TestMainWindow::cleanupTestCase() { company_.reset(); }

void TestMainWindow::init() { config_ = std::make_unique<fixture::ConfigHome>(); }

void TestMainWindow::cleanup() {
    config_.reset();
    QVERIFY(noProgramObjects());
}

void TestMainWindow::objectsCreatedInOrder() {
    QList<Event> events;
    QVERIFY(noProgramObjects());
    {
        // The objects live for this block only; leaving it destroys them and produces the
        // "destroyed" events checked below.
        ProgramObjects objects(recorder(events));
        QCOMPARE(whats(events), (QStringList{"created fMenuParvolen", "created dmCon", "created frmLogin",
                                             "created fImportIncasariSameday"}));
        // Each exists when the next is made (the login and collections windows
        // are bound to the data module).
        QVERIFY(events[0].menu && !events[0].dm);
        QVERIFY(events[1].dm && !events[1].login);
        QVERIFY(events[2].login && !events[2].collections);
        QVERIFY(events[3].collections);

        // The login and collections windows are children of the main window yet separate top-level
        // windows, both hidden until asked for.
        QCOMPARE(ui::mainWindow(), static_cast<QWidget*>(fMenuParvolen));
        QCOMPARE(frmLogin->parentWidget(), fMenuParvolen);
        QCOMPARE(fImportIncasariSameday->parentWidget(), fMenuParvolen);
        QVERIFY(frmLogin->isWindow() && fImportIncasariSameday->isWindow());
        QVERIFY(!frmLogin->isVisible() && !fImportIncasariSameday->isVisible());
        QCOMPARE(fImportIncasariSameday->windowTitle(), QStringLiteral("fImportIncasariSameday"));
        QCOMPARE(fImportIncasariSameday->size(), QSize(1234, 711));
        // No connection is opened at start.
        QCOMPARE(dmCon->conVekMob.connectCount() + dmCon->conVek.connectCount(), 0L);
        // Clearing here leaves only the destruction events, which the block's end adds.
        events.clear();
    }
    // Destruction runs in the reverse order of creation.
    QCOMPARE(whats(events), (QStringList{"destroyed fImportIncasariSameday", "destroyed frmLogin", "destroyed dmCon",
                                         "destroyed fMenuParvolen"}));
    // Each variable is cleared before its object goes; the earlier ones still stand.
    QVERIFY(!events[0].collections && events[0].login);
    QVERIFY(!events[1].login && events[1].dm);
    QVERIFY(!events[2].dm && events[2].menu);
    QVERIFY(noProgramObjects());
    QCOMPARE(ui::mainWindow(), nullptr);
}

// For each object whose creation fails, the events expected after its "created" entry: the failing
// object itself is destroyed first, then every earlier one in reverse order.
void TestMainWindow::failureWhileCreating_data() {
    QTest::addColumn<QString>("failAt");
    QTest::addColumn<QStringList>("destroyed");
    QTest::newRow("fMenuParvolen") << "fMenuParvolen" << QStringList{"destroyed fMenuParvolen"};
    QTest::newRow("dmCon") << "dmCon" << QStringList{"destroyed dmCon", "destroyed fMenuParvolen"};
    QTest::newRow("frmLogin") << "frmLogin"
                              << QStringList{"destroyed frmLogin", "destroyed dmCon", "destroyed fMenuParvolen"};
    QTest::newRow("fImportIncasariSameday")
        << "fImportIncasariSameday"
        << QStringList{"destroyed fImportIncasariSameday", "destroyed frmLogin", "destroyed dmCon",
                       "destroyed fMenuParvolen"};
}

void TestMainWindow::failureWhileCreating() {
    QFETCH(QString, failAt);
    QFETCH(QStringList, destroyed);
    {
        QList<Event> events;
        // The exception thrown by the observer must come out of the ProgramObjects constructor.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ProgramObjects(recorder(events, failAt)));
        const QStringList all = whats(events);
        // Example: with failAt "dmCon" the events are created fMenuParvolen, created dmCon,
        // destroyed dmCon, destroyed fMenuParvolen; indexOf gives 1, and mid(2) keeps the two
        // destructions.
        QCOMPARE(all.mid(all.indexOf("created " + failAt) + 1), destroyed);
        QVERIFY(noProgramObjects());
    }
    // The start shows the failure and ends with a non-zero exit code; the
    // message loop never runs.
    BoxRecorder rec;
    QList<Event> events;
    // A zero-time timer fires only if an event loop runs. If runProgram entered its loop, the
    // timer would set loopRan and end the loop with 99, and the checks below would fail.
    QTimer neverRuns;
    bool loopRan = false;
    connect(&neverRuns, &QTimer::timeout, [&] {
        loopRan = true;
        QCoreApplication::exit(99);
    });
    neverRuns.start(0);
    // A failed start returns 1 without entering the loop.
    QCOMPARE(runProgram(recorder(events, failAt)), 1);
    QVERIFY(!loopRan);
    QCOMPARE(rec.texts(), QStringList{"Nu s-a putut crea " + failAt + "."});
    QCOMPARE(rec.boxes[0].caption, QStringLiteral("tst_mainwindow"));
    QVERIFY(noProgramObjects());
}

void TestMainWindow::startShowsMainWindowAndClosingItEnds() {
    QList<Event> events;
    bool checked = false;
    QTimer safety;  // ends a run that would otherwise never end, so the test fails instead of hanging
    connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    safety.start(120000);
    // This zero-time shot fires once runProgram's loop is running, after the start has shown the
    // main window.
    QTimer::singleShot(0, [&] {
        checked = true;
        QVERIFY(fMenuParvolen->isVisible());
        QVERIFY(!frmLogin->isVisible());
        QVERIFY(!fImportIncasariSameday->isVisible());
        QVERIFY(fMenuParvolen->PanelLogin->isVisible());
        QVERIFY(!fMenuParvolen->PanelMenu->isVisible());
        // The collections window open does not keep the program alive.
        fMenuParvolen->ButtonImportSamedayClick();
        QVERIFY(fImportIncasariSameday->isVisible());
        fMenuParvolen->close();
    });
    // Closing the main window ends the run with exit code 0.
    QCOMPARE(runProgram(recorder(events)), 0);
    QVERIFY(checked);
    // runProgram destroys its objects before it returns, the main window last.
    QCOMPARE(whats(events).last(), QStringLiteral("destroyed fMenuParvolen"));
}

void TestMainWindow::design_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<QSize>("size");  // empty: sized by its caption
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("maroonBold");
    QTest::newRow("PanelLogin") << "PanelLogin" << QPoint(0, 0) << QSize(408, 49) << "" << false;
    QTest::newRow("Label1") << "Label1" << QPoint(197, 0) << QSize() << "wParvolen v. 2025.09.29" << true;
    QTest::newRow("ButtonLogin") << "ButtonLogin" << QPoint(16, 8) << QSize(75, 30) << "Login" << false;
    QTest::newRow("Label2") << "Label2" << QPoint(197, 2) << QSize() << "wParvolen v. 2025.09.29" << true;
    QTest::newRow("LabelDataBase") << "LabelDataBase" << QPoint(6, 2) << QSize() << "LabelDataBase" << true;
    QTest::newRow("LabelUser") << "LabelUser" << QPoint(6, 23) << QSize() << "LabelUser" << true;
    QTest::newRow("ButtonImportSameday") << "ButtonImportSameday" << QPoint(16, 56) << QSize(129, 25)
                                         << "Import Sameday" << false;
}

void TestMainWindow::design() {
    QFETCH(QString, control);
    QFETCH(QPoint, place);
    QFETCH(QSize, size);
    QFETCH(QString, text);
    QFETCH(bool, maroonBold);
    // No observer is given here; only the design is checked.
    ProgramObjects objects;
    TfMenuParvolen& m = *fMenuParvolen;
    m.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m));
    QCOMPARE(m.windowTitle(), QStringLiteral("fMenuParvolen"));
    QCOMPARE(m.size(), QSize(408, 278));
    QCOMPARE(m.font().family(), QStringLiteral("Segoe UI"));
    QCOMPARE(m.font().pointSize(), 9);
    QVERIFY(m.PanelLogin->isVisible());
    QVERIFY(!m.PanelMenu->isVisible());  // FormCreate

    auto* w = m.findChild<QWidget*>(control);
    QVERIFY(w != nullptr);
    QCOMPARE(w->pos(), place);
    if (size.isValid()) QCOMPARE(w->size(), size);
    if (auto* label = qobject_cast<QLabel*>(w)) {
        QCOMPARE(label->text(), text);
        // A word-wrapped label must end 6 pixels left of the version label at x 197, so x plus
        // width equals 191.
        if (label->wordWrap())  // wraps left of the version label, as high as its text
            QCOMPARE(label->x() + label->width(), 197 - 6);
        else
            QCOMPARE(label->size(), label->sizeHint());  // automatic size
    }
    if (auto* button = qobject_cast<QPushButton*>(w)) QCOMPARE(button->text(), text);
    if (maroonBold) {
        // Maroon is red 0x80 with no green or blue.
        QCOMPARE(w->palette().color(QPalette::WindowText), QColor(0x80, 0x00, 0x00));
        QVERIFY(w->font().bold());
        QCOMPARE(w->font().pointSize(), 9);
    }
}

void TestMainWindow::versionLabelsAnchoredRight() {
    ProgramObjects objects;
    TfMenuParvolen& m = *fMenuParvolen;
    m.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m));
    // gap1 is the distance from the version label's right edge to the panel's right edge, measured
    // at the designed width of 408.
    const int gap1 = m.PanelLogin->width() - m.Label1->geometry().right();
    m.resize(600, 400);
    // The panel resizes through queued layout events, hence the retrying compare.
    QTRY_COMPARE(m.PanelLogin->width(), 600);
    QCOMPARE(m.PanelLogin->width() - m.Label1->geometry().right(), gap1);
    // Widening from 408 to 600 adds 192, and the label moves by exactly that, to x 389.
    QCOMPARE(m.Label1->x(), 197 + 192);
    QCOMPARE(m.ButtonLogin->pos(), QPoint(16, 8));  // the rest keeps to the top left
    QCOMPARE(m.PanelLogin->height(), 49);
    // The menu panel's label follows its own panel.
    m.PanelMenu->show();
    QTRY_COMPARE(m.PanelMenu->width(), 600);
    QCOMPARE(m.Label2->x(), 197 + 192);
    QCOMPARE(m.LabelUser->pos(), QPoint(6, 23));
}

void TestMainWindow::loginOkSwitchesPanels_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("ana") << "ana" << "ana123";
    QTest::newRow("user name with spaces") << " Ana Maria " << "am";
}

void TestMainWindow::loginOkSwitchesPanels() {
    QFETCH(QString, user);
    QFETCH(QString, password);
    BoxRecorder rec;
    ProgramObjects objects;
    fixture::pointAtTestDirectory(*dmCon);
    TfMenuParvolen& m = *fMenuParvolen;
    m.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m));
    // The callback drives the login window once the ButtonLogin click below opens it modally: it
    // types the company, user and password and presses Login.
    fixture::whenModal([&](QWidget* w) {
        QCOMPARE(w, static_cast<QWidget*>(frmLogin));
        fixture::retype(frmLogin->Edit1, company_->qname());
        fixture::retype(frmLogin->Edit2, user);
        fixture::retype(frmLogin->Edit3, password);
        QTest::mouseClick(frmLogin->Button1, Qt::LeftButton);
    });
    QTest::mouseClick(m.ButtonLogin, Qt::LeftButton);
    // A successful login shows no box.
    QCOMPARE(rec.texts(), QStringList());
    QVERIFY(!frmLogin->isVisible());
    QVERIFY(!m.PanelLogin->isVisible());
    QVERIFY(m.PanelMenu->isVisible());
    // After the switch the menu panel fills the main window's client area.
    QTRY_COMPARE(m.PanelMenu->geometry(), m.rect());  // the whole client area
    QCOMPARE(m.LabelDataBase->text(), company_->qdatabase());
    // The user name is shown as typed, spaces included: " Ana Maria " gives "User  Ana Maria ".
    QCOMPARE(m.LabelUser->text(), "User " + user);
    QCOMPARE(m.LabelUser->size(), m.LabelUser->sizeHint());
    // The database label is at least as tall as its wrapped text needs at its current width.
    QVERIFY(m.LabelDataBase->height() >= m.LabelDataBase->heightForWidth(m.LabelDataBase->width()));
}

// The database's name (from the directory) and the user's name (as typed)
// on the menu panel: text, never markup, in the order written.
void TestMainWindow::namesShownAsText() {
    // The text and shown columns come from hostile::addTexts.
    QFETCH(QString, text);
    QFETCH(QString, shown);
    BoxRecorder rec;
    ProgramObjects objects;
    TfMenuParvolen& m = *fMenuParvolen;
    m.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m));
    fixture::whenModal([&](QWidget*) {
        // What a login that succeeded leaves in the session.
        dmCon->glDataBase = text;
        dmCon->glUser = text;
        frmLogin->accept();
    });
    QTest::mouseClick(m.ButtonLogin, Qt::LeftButton);
    QCOMPARE(rec.texts(), QStringList());
    QVERIFY(m.PanelMenu->isVisible());
    // PlainText keeps markup-like names from being interpreted as rich text.
    for (QLabel* label : {m.LabelDataBase, m.LabelUser}) QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(m.LabelDataBase->text(), shown);
    QCOMPARE(m.LabelUser->text(), QStringLiteral("User ") + shown);
}

void TestMainWindow::otherResultsChangeNothing_data() {
    QTest::addColumn<bool>("failFirst");
    QTest::newRow("closed") << false;
    QTest::newRow("failed, then closed") << true;
}

void TestMainWindow::otherResultsChangeNothing() {
    QFETCH(bool, failFirst);
    BoxRecorder rec;
    ProgramObjects objects;
    fixture::pointAtTestDirectory(*dmCon);
    TfMenuParvolen& m = *fMenuParvolen;
    m.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m));
    // Two rounds show that the Login button still works after a result other than mrOk.
    for (int attempt = 0; attempt < 2; ++attempt) {  // the Login button works again
        fixture::whenModal([&](QWidget* w) {
            if (failFirst) {
                fixture::retype(frmLogin->Edit1, company_->qname());
                fixture::retype(frmLogin->Edit2, QStringLiteral("ana"));
                // A wrong password for a real user of the test company.
                fixture::retype(frmLogin->Edit3, QStringLiteral("gresit"));
                QTest::mouseClick(frmLogin->Button1, Qt::LeftButton);
                // A failed login shows its box and leaves the login window open.
                QVERIFY(w->isVisible());
            }
            // Closing makes exec() return Rejected, which ShowModal turns into mrCancel.
            w->close();
        });
        QTest::mouseClick(m.ButtonLogin, Qt::LeftButton);
        QVERIFY(!frmLogin->isVisible());
        QVERIFY(m.PanelLogin->isVisible());
        QVERIFY(!m.PanelMenu->isVisible());
        QCOMPARE(m.LabelDataBase->text(), QStringLiteral("LabelDataBase"));
        QCOMPARE(m.LabelUser->text(), QStringLiteral("LabelUser"));
    }
    // With failFirst each round shows one error box, two in all, each owned by the login window.
    QCOMPARE(rec.texts(), failFirst ? QStringList(2, QStringLiteral("User, Password eronate.")) : QStringList());
    for (const auto& b : rec.boxes) QCOMPARE(b.owner.data(), static_cast<QWidget*>(frmLogin));
}

void TestMainWindow::oneCollectionsWindow() {
    ProgramObjects objects;
    TfMenuParvolen& m = *fMenuParvolen;
    m.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m));
    // The panels are switched by hand, without logging in, so the collections button can be
    // clicked.
    m.PanelLogin->hide();
    m.PanelMenu->show();
    ShowCounter counter;
    fImportIncasariSameday->installEventFilter(&counter);
    const QPointer<QWidget> window = fImportIncasariSameday;

    // Counts the visible top-level collections windows, to catch a second instance being made.
    auto collectionsWindows = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TfImportIncasariSameday*>(w) != nullptr && w->isVisible()) ++n;
        return n;
    };
    // Three clicks must give one window shown once, not three windows or three Show events.
    for (int i = 0; i < 3; ++i) QTest::mouseClick(m.ButtonImportSameday, Qt::LeftButton);
    QCOMPARE(collectionsWindows(), 1);
    QCOMPARE(counter.shows, 1);
    QVERIFY(QTest::qWaitForWindowActive(window));

    // Minimised: the next click restores it.
    window->showMinimized();
    QTRY_VERIFY(window->isMinimized());
    // A click while the window is minimised must restore it, not open another.
    QTest::mouseClick(m.ButtonImportSameday, Qt::LeftButton);
    QVERIFY(!window->isMinimized());
    QCOMPARE(collectionsWindows(), 1);

    // Closing only hides it; the next click shows the same window again.
    window->close();
    QVERIFY(!window.isNull());
    QVERIFY(!window->isVisible());
    QVERIFY(m.isVisible());
    const int showsBefore = counter.shows;
    QTest::mouseClick(m.ButtonImportSameday, Qt::LeftButton);
    QCOMPARE(static_cast<QWidget*>(fImportIncasariSameday), window.data());
    QVERIFY(window->isVisible());
    // Showing it again after the hide counts exactly one more Show event.
    QCOMPARE(counter.shows, showsBefore + 1);
    QCOMPARE(collectionsWindows(), 1);
}

// QTEST_MAIN creates the application object and runs every private slot of the test object.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
