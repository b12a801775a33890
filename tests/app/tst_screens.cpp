// Every window of the program on screens of the sizes and scalings of office
// workstations: shown, a window lies within the work area of its screen,
// frame included, in the screen's own pixels as well (the device pixel
// ratio), and every control it shows lies within it; on a screen with room
// enough at 100 % it keeps its design's size.
//
// The screens are the offscreen platform's, from a configuration file given
// at start (QT_QPA_PLATFORM=offscreen:configfile=...), side by side: the
// offscreen platform has no taskbar, so a screen's height here is its work
// area (a screen of 1080 pixels less the taskbar Windows shows at that
// scaling).
#include "../session/login_fixture.h"
#include "app/program.h"
#include "app/program_objects.h"
#include "app/u_fMenuParvolen.h"
#include "collections/history/u_fIstoricPreluari.h"
#include "collections/u_fImportIncasariSameday.h"
#include "session/u_dmCon.h"
#include "session/u_frmLogin.h"
#include "ui/application.h"
#include "ui/design.h"

#include <QAbstractScrollArea>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

struct ScreenSetup {
    const char* name;
    int width, height;  // the work area, in the screen's pixels
    int dpi;            // 96 is 100 %
};

// Work areas: 1920 × 1080 less a taskbar of 40 pixels (100 %) and of 60
// (150 %); a 1366 × 768 laptop at 125 % less 50.
constexpr ScreenSetup kScreens[] = {
    {"1920x1080 100%", 1920, 1040, 96},
    {"1920x1080 150%", 1920, 1020, 144},
    {"1366x768 125%", 1366, 718, 120},
};

QByteArray screensConfiguration() {
    QByteArray json = R"({"windowFrameMargins": true, "screens": [)";
    int x = 0;
    for (const ScreenSetup& s : kScreens) {
        if (x > 0) json += ',';
        json += QStringLiteral(R"({"name": "%1", "x": %2, "y": 0, "width": %3, "height": %4, )"
                               R"("logicalDpi": %5, "logicalBaseDpi": 96, "dpr": 1})")
                    .arg(QLatin1String(s.name))
                    .arg(x)
                    .arg(s.width)
                    .arg(s.height)
                    .arg(s.dpi)
                    .toUtf8();
        x += s.width;
    }
    return json + "]}";
}

QScreen* screenNamed(const QString& name) {
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == name) return s;
    return nullptr;
}

const ScreenSetup& setupNamed(const QString& name) {
    for (const ScreenSetup& s : kScreens)
        if (name == QLatin1String(s.name)) return s;
    return kScreens[0];
}

}  // namespace

class TestScreens : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void windowsFitTheirScreen_data();
    void windowsFitTheirScreen();

private:
    // Checks a shown window against its screen (QVERIFY and QCOMPARE record
    // what does not fit).
    void checkFits(QWidget* window, const QString& screenName, QSize design);
};

void TestScreens::initTestCase() {
    QCOMPARE(QGuiApplication::screens().size(), qsizetype(std::size(kScreens)));
    for (const ScreenSetup& s : kScreens) {
        QScreen* screen = screenNamed(QLatin1String(s.name));
        QVERIFY(screen != nullptr);
        QCOMPARE(screen->devicePixelRatio(), s.dpi / 96.0);
    }
}

void TestScreens::windowsFitTheirScreen_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QSize>("design");
    for (const ScreenSetup& s : kScreens) {
        for (auto [window, design] : {std::pair{"main", QSize(408, 278)}, std::pair{"login", QSize(362, 158)},
                                      std::pair{"collections", QSize(1234, 711)},
                                      std::pair{"history", QSize(1100, 420)}}) {
            QTest::addRow("%s, %s", window, s.name) << QString::fromLatin1(s.name) << QString::fromLatin1(window)
                                                    << design;
        }
    }
}

void TestScreens::windowsFitTheirScreen() {
    QFETCH(QString, screen);
    QFETCH(QString, window);
    QFETCH(QSize, design);
    fixture::ConfigHome config;
    fixture::BoxRecorder boxes;
    ProgramObjects objects;
    QScreen* target = screenNamed(screen);
    QVERIFY(target != nullptr);
    // Each window starts near the top left of the screen under test.
    const QPoint start = target->availableGeometry().topLeft() + QPoint(10, 10);
    if (window == QLatin1String("main")) {
        fMenuParvolen->move(start);
        ui::fitToScreen(fMenuParvolen);  // as the program shows it at start
        fMenuParvolen->show();
        checkFits(fMenuParvolen, screen, design);
    } else if (window == QLatin1String("login")) {
        frmLogin->move(start);
        bool checked = false;
        QTimer::singleShot(0, frmLogin, [&] {
            checkFits(frmLogin, screen, design);
            checked = true;
            frmLogin->reject();
        });
        frmLogin->ShowModal();
        QVERIFY(checked);
    } else if (window == QLatin1String("collections")) {
        fImportIncasariSameday->move(start);
        fMenuParvolen->ButtonImportSamedayClick();
        checkFits(fImportIncasariSameday, screen, design);
    } else {
        TfIstoricPreluari history(*dmCon, fImportIncasariSameday);
        history.move(start);
        ui::fitToScreen(&history);  // as FormOpen shows it, its rows read
        history.show();
        checkFits(&history, screen, design);
    }
}

void TestScreens::checkFits(QWidget* window, const QString& screenName, QSize design) {
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const ScreenSetup& setup = setupNamed(screenName);
    QCOMPARE(window->screen()->name(), screenName);
    const double ratio = setup.dpi / 96.0;
    QCOMPARE(window->devicePixelRatio(), ratio);
    const QRect work = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    QVERIFY2(work.contains(frame), qPrintable(QStringLiteral("frame %1,%2 %3x%4 beyond the work area %5x%6")
                                                  .arg(frame.x())
                                                  .arg(frame.y())
                                                  .arg(frame.width())
                                                  .arg(frame.height())
                                                  .arg(work.width())
                                                  .arg(work.height())));
    // In the screen's own pixels (Qt rounds the scaled size).
    QVERIFY(qRound(frame.width() * ratio) <= setup.width);
    QVERIFY(qRound(frame.height() * ratio) <= setup.height);
    // At 100 % with room enough, the design's size.
    if (setup.dpi == 96) QCOMPARE(window->size(), design);
    // Every control shown lies within the window (what a grid scrolls lies
    // within the grid, shown as far as its room goes).
    auto scrolled = [window](const QWidget* w) {
        for (w = w->parentWidget(); w != nullptr && w != window; w = w->parentWidget())
            if (qobject_cast<const QAbstractScrollArea*>(w)) return true;
        return false;
    };
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (!control->isVisibleTo(window) || control->isWindow() || scrolled(control)) continue;
        const QRect place(control->mapTo(window, QPoint(0, 0)), control->size());
        QVERIFY2(window->rect().contains(place),
                 qPrintable(QStringLiteral("%1 (%2) at %3,%4 %5x%6 in %7x%8")
                                .arg(control->objectName(), QLatin1String(control->metaObject()->className()))
                                .arg(place.x())
                                .arg(place.y())
                                .arg(place.width())
                                .arg(place.height())
                                .arg(window->width())
                                .arg(window->height())));
    }
}

int main(int argc, char** argv) {
    // The screens: a configuration file named relative to the working folder
    // while the platform starts (a Windows path's drive colon would end the
    // platform's argument).
    QTemporaryDir folder;
    if (!folder.isValid()) return 2;
    QFile file(folder.filePath(QStringLiteral("screens.json")));
    if (!file.open(QIODevice::WriteOnly) || file.write(screensConfiguration()) < 0) return 2;
    file.close();
    const QString working = QDir::currentPath();
    QDir::setCurrent(folder.path());
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=screens.json");
    ui::Application app(argc, argv);
    QDir::setCurrent(working);
    TestScreens t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_screens.moc"
