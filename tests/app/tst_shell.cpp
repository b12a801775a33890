// The application shell: the application title, the roaming folder, the
// default error display (text, full stop, caption, icon, owner), the handler
// guard, the information box, the open-file dialog and the busy window.
#include "os/os.h"
#include "support/box_recorder.h"
#include "support/hostile_text.h"
#include "ui/application.h"
#include "ui/boxes.h"
#include "ui/busy.h"
#include "ui/file_dialogs.h"
#include "ui/handler.h"
#include "ui/plain_text.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTreeView>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

#ifdef _WIN32
// Wine keeps its own settings in the registry.
bool runningUnderWine() {
    // Wine counts as present when its key in the local machine hive holds any subgroup or value,
    // so a key that is empty reads the same as a missing one.
    const QSettings wine(QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Wine"), QSettings::NativeFormat);
    return !wine.childGroups().isEmpty() || !wine.childKeys().isEmpty();
}
#endif

// Turns the UTF-8 strings of the os layer into QString, so that QCOMPARE can compare them with the
// expected texts and print both when they differ.
QString q(const std::string& s) { return QString::fromStdString(s); }

using testsupport::BoxRecorder;

// Throws the messages as a chain: the first outermost, the last innermost.
[[noreturn]] void throwChain(const QStringList& messages, qsizetype i = 0) {
    // The recursion ends at the last message, which is thrown plain and so becomes the innermost
    // exception. Each earlier level catches what the deeper call threw and throws it again, nested
    // in a runtime_error of its own message. For {"a", "b", "c"} the caught exception reads "a",
    // with "b" nested in it and "c" nested in "b".
    if (i + 1 == messages.size()) throw std::runtime_error(messages[i].toStdString());
    try {
        throwChain(messages, i + 1);
    } catch (...) {
        // std::throw_with_nested wraps the exception currently being handled, so it only works
        // here, inside the catch block.
        std::throw_with_nested(std::runtime_error(messages[i].toStdString()));
    }
}

// Keeps a variable's value from construction and puts it back at destruction, or removes the
// variable if it was unset. A test's changes to XDG_CONFIG_HOME or HOME therefore end with the
// test, even when a failed QCOMPARE returns early.
class Environment {
public:
    explicit Environment(const char* name) : name_(name) {
        // The optional tells an unset variable from one set to an empty value: a value is kept
        // only when getenv finds the variable.
        if (const char* v = std::getenv(name)) saved_ = std::string(v);
    }
    ~Environment() {
        if (saved_)
            qputenv(name_, QByteArray::fromStdString(*saved_));
        else
            qunsetenv(name_);
    }
    // With present false the variable is removed rather than set to empty, so the data rows can
    // test an absent variable apart from an empty one.
    void set(const QString& value, bool present) {
        if (present)
            qputenv(name_, value.toUtf8());
        else
            qunsetenv(name_);
    }

private:
    // Only the pointer is kept. The callers here pass string literals, which outlive the object.
    const char* name_;
    std::optional<std::string> saved_;
};

// Runs fn once the next modal window is up (the modal loop is running).
void whenModal(std::function<void(QWidget*)> fn) {
    // A zero timer runs only once the event loop turns, which happens after the caller has entered
    // the modal window's own loop. If no modal widget is active yet, the lambda queues itself
    // again and polls on each pass until one appears. fn is moved along each time, so it runs at
    // most once.
    QTimer::singleShot(0, [fn = std::move(fn)]() mutable {
        QWidget* w = QApplication::activeModalWidget();
        if (w == nullptr) {
            whenModal(std::move(fn));
            return;
        }
        fn(w);
    });
}

}  // namespace

// Each slot named with _data fills a table, and QTest runs the slot of the same name once for each
// of its rows.
class TestShell : public QObject {
    Q_OBJECT

private slots:
    void title_data();
    void title();
    void titleOfThisProgram();
    void windowsSeparator();
    void lowerCase_data();
    void lowerCase();
    void joinPath_data();
    void joinPath();
    void roamingFolder_data();
    void roamingFolder();
    void fullStop_data();
    void fullStop();
    void innermostMessage_data();
    void innermostMessage();
    void guardShowsErrorAndStops();
    void guardShowsUnknownException();
    void applicationCatchesUnguardedHandler();
    void ownerIsActiveWindowElseMainWindow();
    void realErrorBox();
    void informationBox_data();
    void informationBox();
    void textFromOutside_data() { hostile::addTexts(); }
    void textFromOutside();
    void errorBoxShowsTextAsText_data() { hostile::addTexts(); }
    void errorBoxShowsTextAsText();
    void realOpenFileDialog();
    void typedPathOfExistingFileEnablesOpen_data();
    void typedPathOfExistingFileEnablesOpen();
    void fileDialogsInRomanianAndSized_data();
    void fileDialogsInRomanianAndSized();
    void openDialogComesBackToTheTypedFilesFolder();
    void boxOwnerIsWindowOfClickedWidget();
    void busyCursorRestoresOnEveryPath();
    void busyWindowDropsItsOwnInputOnly();
};

// The title is the file name after the last "/" up to its first full stop, lower-cased except its
// first character, taken from at most the first 255 characters of the path. So
// "/usr/bin/WPARVOLEN.EXE" gives "Wparvolen", and a name that starts with a full stop gives an
// empty title.
void TestShell::title_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    // 250 folder characters leave room for only the first three characters of the file name within
    // the 255.
    const QString longDir(250, QLatin1Char('d'));
    QTest::newRow("wParvolen.exe") << "/usr/bin/wParvolen.exe" << "wparvolen";
    QTest::newRow("upper case") << "/usr/bin/WPARVOLEN.EXE" << "Wparvolen";
    QTest::newRow("cut at the first full stop") << "/usr/bin/w.Parvolen.exe" << "w";
    QTest::newRow("no full stop") << "/opt/wParvolen" << "wparvolen";
    QTest::newRow("full stops in folders") << "/home/a.b/c.d/wParvolen" << "wparvolen";
    QTest::newRow("non-ASCII") << "/opt/ÎNCASĂRI.exe" << "Încasări";
    // Each letter is lowered on its own, without context, so the final capital sigma becomes σ and
    // not ς.
    QTest::newRow("Greek, each letter alone") << "/opt/ΣΟΦΙΑΣ.exe" << "Σοφιασ";
    QTest::newRow("first character keeps its case") << "/opt/élan.exe" << "élan";
    QTest::newRow("leading full stop") << "/opt/.hidden" << "";
    QTest::newRow("no folder") << "wParvolen.exe" << "wparvolen";
    QTest::newRow("empty") << "" << "";
    // 1 + 250 + 1 characters of folders, then 3 of the file name make 255.
    QTest::newRow("path longer than 255 characters") << "/" + longDir + "/wParvolen.exe" << "wpa";
    // The first 255 characters are "/" and 254 A's. With no separator after them, the whole run is
    // the name, so it keeps one capital A and lowers the other 253.
    QTest::newRow("255 characters cut inside a folder")
        << "/" + QString(300, QLatin1Char('A')) + "/x.exe" << "A" + QString(253, QLatin1Char('a'));
    // 1 + 240 + 1 + 13 = 255 characters, far more bytes: characters count.
    QTest::newRow("255 characters, not bytes") << "/" + QString(240, QChar(0x103)) + "/wParvolen.exe"
                                               << "wparvolen";
}

void TestShell::title() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    // "/" is passed as the only separator, so these Unix-style rows give the same result on every
    // platform.
    QCOMPARE(q(os::applicationTitleFromPath(path.toStdString(), U"/")), title);
}

void TestShell::titleOfThisProgram() {
    // This executable is tst_shell: the title the error boxes carry.
    QCOMPARE(q(os::applicationTitle()), QStringLiteral("tst_shell"));
    // The os layer and the ui layer must agree on the title of the running executable.
    QCOMPARE(ui::applicationTitle(), QStringLiteral("tst_shell"));
#ifdef _WIN32
    QVERIFY(q(os::executablePath()).endsWith(QLatin1String("\\tst_shell.exe")));
#else
    QVERIFY(q(os::executablePath()).endsWith(QLatin1String("/tst_shell")));
#endif
}

void TestShell::windowsSeparator() {
    const std::string path = "C:\\Program Files\\wParvolen\\wParvolen.exe";
    // With the backslash as separator, the name after the last one is lowered and its ".exe" cut
    // off.
    QCOMPARE(q(os::applicationTitleFromPath(path, U"\\")), QStringLiteral("wparvolen"));
    // With "/" alone the backslashes are part of the name.
    QCOMPARE(q(os::applicationTitleFromPath(path, U"/")), QStringLiteral("C:\\program files\\wparvolen\\wparvolen"));
}

// Every row expects the simple one-to-one mapping, which is why "İ" becomes a plain "i" with no
// combining dot. A character outside the BMP, stored as a surrogate pair, is lowered as one code
// point.
void TestShell::lowerCase_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lower");
    QTest::newRow("ASCII") << "WParVolen 42" << "wparvolen 42";
    QTest::newRow("Romanian") << "ÎNCASĂRI ȘI ȚĂRI" << "încasări și țări";
    QTest::newRow("dotted capital I") << "İ" << "i";
    QTest::newRow("title-case digraph") << "ǅ" << "ǆ";
    QTest::newRow("outside the BMP") << "𐐀" << "𐐨";
    QTest::newRow("no case") << "123 -_. €" << "123 -_. €";
}

void TestShell::lowerCase() {
    QFETCH(QString, text);
    QFETCH(QString, lower);
#ifdef _WIN32
    // Under Wine the two rows are expected to fail, and Continue lets the check run on. Everywhere
    // else they must pass.
    if (runningUnderWine() && (text == QStringLiteral("İ") || text == QStringLiteral("ǅ")))
        QEXPECT_FAIL("", "Wine's CharLowerW leaves U+0130 and U+01C5 as they are", Continue);
#endif
    QCOMPARE(q(os::toLowerUnicode(text.toStdString())), lower);
}

// A separator is inserted only when the folder doesn't already end in one, and an empty folder
// gives the bare file name.
void TestShell::joinPath_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("separators");
    QTest::addColumn<QString>("expected");
    QTest::newRow("posix") << "/home/ana/.config" << "/" << "/home/ana/.config/VekLurev.json";
    QTest::newRow("posix, folder ends in separator") << "/home/ana/.config/" << "/"
                                                     << "/home/ana/.config/VekLurev.json";
    QTest::newRow("windows") << "C:\\Users\\ana\\AppData\\Roaming" << "\\"
                             << "C:\\Users\\ana\\AppData\\Roaming\\VekLurev.json";
    QTest::newRow("windows, root") << "C:\\" << "\\" << "C:\\VekLurev.json";
    QTest::newRow("no folder") << "" << "/" << "VekLurev.json";
}

void TestShell::joinPath() {
    QFETCH(QString, folder);
    QFETCH(QString, separators);
    QFETCH(QString, expected);
    // The separators string is the set of characters that count as separators, and its first
    // character is the one inserted. Every row supplies a single character, so the same character
    // serves as both.
    const std::u32string seps = separators.toStdU32String();
    QCOMPARE(q(os::joinPath(folder.toStdString(), "VekLurev.json", seps, seps.front())), expected);
}

// XDG_CONFIG_HOME is used only when it is set, non-empty and absolute; otherwise the result is
// HOME followed by "/.config". With neither variable the result is empty.
void TestShell::roamingFolder_data() {
    QTest::addColumn<bool>("hasXdg");
    QTest::addColumn<QString>("xdg");
    QTest::addColumn<bool>("hasHome");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("expected");
    QTest::newRow("XDG_CONFIG_HOME") << true << "/tmp/cfg" << true << "/home/ana" << "/tmp/cfg";
    QTest::newRow("home") << false << "" << true << "/home/ana" << "/home/ana/.config";
    QTest::newRow("empty XDG_CONFIG_HOME") << true << "" << true << "/home/ana" << "/home/ana/.config";
    QTest::newRow("relative XDG_CONFIG_HOME") << true << "cfg" << true << "/home/ana" << "/home/ana/.config";
    QTest::newRow("none") << false << "" << false << "" << "";
}

void TestShell::roamingFolder() {
#ifdef _WIN32
    QSKIP("The Windows half asks the shell (CSIDL_APPDATA), not the environment: platform_windows tests it");
#endif
    QFETCH(bool, hasXdg);
    QFETCH(QString, xdg);
    QFETCH(bool, hasHome);
    QFETCH(QString, home);
    QFETCH(QString, expected);
    // Both guards are created before the variables are changed, so their destructors restore the
    // two variables however the comparison ends.
    Environment xdgVar("XDG_CONFIG_HOME");
    Environment homeVar("HOME");
    xdgVar.set(xdg, hasXdg);
    homeVar.set(home, hasHome);
    QCOMPARE(q(os::roamingAppDataFolder()), expected);
}

// A full stop is added after a letter (ASCII or not), a digit, "/" or a character outside the BMP.
// It is not added after ".", "!", ")", a space, "-" or ",", and empty text stays empty.
void TestShell::fullStop_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Companie inexistenta" << "Companie inexistenta.";
    QTest::newRow("digit") << "Eroare 42" << "Eroare 42.";
    QTest::newRow("slash, code 47") << "a/" << "a/.";
    QTest::newRow("full stop") << "Gata." << "Gata.";
    QTest::newRow("exclamation") << "Atentie!" << "Atentie!";
    QTest::newRow("parenthesis") << "Eroare (x)" << "Eroare (x)";
    QTest::newRow("space") << "user-ul ana " << "user-ul ana ";
    QTest::newRow("hyphen, code 45") << "a-" << "a-";
    QTest::newRow("comma") << "a," << "a,";
    QTest::newRow("non-ASCII") << "țară" << "țară.";
    QTest::newRow("outside the BMP") << "ok 😀" << "ok 😀.";
    QTest::newRow("empty") << "" << "";
}

void TestShell::fullStop() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(ui::withFullStop(text), shown);
}

// The shown text is the innermost non-empty message of the nested chain with a full stop added. A
// chain whose messages are all empty shows an empty text.
void TestShell::innermostMessage_data() {
    QTest::addColumn<QStringList>("chain");  // outermost first
    QTest::addColumn<QString>("shown");
    QTest::newRow("single") << QStringList{"Companie inexistenta"} << "Companie inexistenta.";
    QTest::newRow("inner wins") << QStringList{"Outer", "Inner"} << "Inner.";
    QTest::newRow("empty inner skipped") << QStringList{"Outer", ""} << "Outer.";
    QTest::newRow("empty outer") << QStringList{"", "Inner"} << "Inner.";
    QTest::newRow("three levels, empty innermost") << QStringList{"a", "b", ""} << "b.";
    QTest::newRow("three levels") << QStringList{"a", "b", "c"} << "c.";
    QTest::newRow("all empty") << QStringList{"", ""} << "";
}

void TestShell::innermostMessage() {
    QFETCH(QStringList, chain);
    QFETCH(QString, shown);
    // The outermost exception is the one caught, so ui::errorText has to unwrap the nested ones
    // itself. showError, with its box recorded, must show that same text in exactly one box.
    try {
        throwChain(chain);
    } catch (const std::exception& e) {
        QCOMPARE(ui::errorText(e), shown);
        BoxRecorder rec;
        ui::showError(e);
        QCOMPARE(rec.boxes.size(), size_t{1});
        QCOMPARE(rec.boxes[0].text, shown);
    }
}

void TestShell::guardShowsErrorAndStops() {
    BoxRecorder rec;
    bool after = false;
    // guarded returns false when the lambda throws and stops it at the throw. It shows one Error
    // box captioned with the application title and carrying the message with a full stop added.
    const bool ran = ui::guarded([&] {
        throw std::runtime_error("User, Password eronate");
        after = true;  // never reached
    });
    QVERIFY(!ran);
    QVERIFY(!after);
    QCOMPARE(rec.boxes.size(), size_t{1});
    QCOMPARE(rec.boxes[0].kind, ui::MessageBox::Kind::Error);
    QCOMPARE(rec.boxes[0].caption, QStringLiteral("tst_shell"));
    QCOMPARE(rec.boxes[0].text, QStringLiteral("User, Password eronate."));

    // A lambda that returns normally makes guarded return true and shows no further box.
    QVERIFY(ui::guarded([] {}));
    QCOMPARE(rec.boxes.size(), size_t{1});
}

void TestShell::guardShowsUnknownException() {
    BoxRecorder rec;
    // Something that is not a std::exception still produces a box, with a fixed text of its own.
    QVERIFY(!ui::guarded([] { throw 42; }));
    QCOMPARE(rec.boxes.size(), size_t{1});
    QCOMPARE(rec.boxes[0].text, QStringLiteral("Exceptie necunoscuta."));
}

namespace {
// Throws from event() for User events, as a handler would that is not wrapped in guarded.
class Thrower : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) throw std::runtime_error("Din handler");
        return QObject::event(e);
    }
};
}  // namespace

void TestShell::applicationCatchesUnguardedHandler() {
    BoxRecorder rec;
    Thrower t;
    QEvent e(QEvent::User);
    // sendEvent delivers the event at once through the application's notify. A recorded box, and
    // no exception escaping here, show that the application itself caught the throw.
    QCoreApplication::sendEvent(&t, &e);
    QCOMPARE(rec.boxes.size(), size_t{1});
    QCOMPARE(rec.boxes[0].text, QStringLiteral("Din handler."));
}

void TestShell::ownerIsActiveWindowElseMainWindow() {
    BoxRecorder rec;
    QWidget main;
    ui::setMainWindow(&main);
    // main is registered but not shown, so no window is active yet and the box goes to the main
    // window.
    ui::showError(std::runtime_error("x"));
    QCOMPARE(rec.boxes.back().owner.data(), &main);

    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    ui::showError(std::runtime_error("y"));
    QCOMPARE(rec.boxes.back().owner.data(), &other);
    // The registration is cleared before main, a stack widget, is destroyed, so a later test
    // cannot reach it through ui.
    ui::setMainWindow(nullptr);
}

// No BoxRecorder is used here, so showError opens a real QMessageBox and blocks in its modal loop
// until whenModal checks it and clicks Ok.
void TestShell::realErrorBox() {
    QWidget main;
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    bool seen = false;
    whenModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        // seen is set before the checks, so the QVERIFY after showError only tests that a modal
        // box came up at all.
        seen = true;
        QVERIFY(box != nullptr);
        QCOMPARE(box->windowTitle(), QStringLiteral("tst_shell"));
        QCOMPARE(box->text(), QStringLiteral("Companie inexistenta."));
        QCOMPARE(box->icon(), QMessageBox::Critical);
        QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(box->parentWidget(), &main);
        QCOMPARE(box->windowModality(), Qt::ApplicationModal);
        box->button(QMessageBox::Ok)->click();
    });
    ui::showError(std::runtime_error("Companie inexistenta"));
    QVERIFY(seen);
}

void TestShell::informationBox_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("take-over done") << "Fisierul Excel a fost preluat.";
    QTest::newRow("no full stop added") << "Gata";
}

void TestShell::informationBox() {
    QFETCH(QString, text);
    {
        // The recorder lives only in this block. Once it goes, the showInfo below opens a real
        // box.
        BoxRecorder rec;
        ui::showInfo(text);
        QCOMPARE(rec.boxes.size(), size_t{1});
        QCOMPARE(rec.boxes[0].kind, ui::MessageBox::Kind::Information);
        QCOMPARE(rec.boxes[0].text, text);
        QCOMPARE(rec.boxes[0].caption, QStringLiteral("tst_shell"));
    }
    bool seen = false;
    whenModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        seen = true;
        QVERIFY(box != nullptr);
        QCOMPARE(box->text(), text);
        // Unlike the error box, the information box has no icon, and its text gets no full stop.
        QCOMPARE(box->icon(), QMessageBox::NoIcon);
        QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        box->button(QMessageBox::Ok)->click();
    });
    ui::showInfo(text);
    QVERIFY(seen);
}

// The helpers every window shows such text through: as it reads, and as a
// tooltip that Qt renders to exactly that, never to markup.
void TestShell::textFromOutside() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // Each row from hostile::addTexts pairs a text with how it must read. The text must read the
    // same through ui::shownText and as Qt renders the tooltip.
    QCOMPARE(ui::shownText(text), shown);
    QCOMPARE(hostile::renderedByQt(ui::plainToolTip(text)), shown);
}

// A message naming a file from outside: the real box shows it as text.
void TestShell::errorBoxShowsTextAsText() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // This stays empty unless a QMessageBox came up, which the QVERIFY after showError checks.
    std::optional<std::pair<Qt::TextFormat, QString>> seen;   // the box's format and text
    whenModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box == nullptr) return;
        seen.emplace(box->textFormat(), box->text());
        box->button(QMessageBox::Ok)->click();
    });
    // The outside text sits inside the message, as a file name would. The box must use PlainText
    // so that any markup shows as written, and the full stop goes after the closing quote.
    ui::showError(std::runtime_error(QStringLiteral("Fisierul \"%1\" nu exista").arg(text).toStdString()));
    QVERIFY(seen);
    QCOMPARE(seen->first, Qt::PlainText);
    QCOMPARE(seen->second, QStringLiteral("Fisierul \"%1\" nu exista.").arg(shown));
}

void TestShell::realOpenFileDialog() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("raport.xlsx"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();

    QWidget parent;
    // Cancelled: nothing chosen.
    whenModal([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        QVERIFY(d != nullptr);
        QCOMPARE(d->parentWidget(), &parent);
        QCOMPARE(d->fileMode(), QFileDialog::ExistingFile);
        QCOMPARE(d->acceptMode(), QFileDialog::AcceptOpen);
        QCOMPARE(d->defaultSuffix(), QString());
        QCOMPARE(d->nameFilters(), QStringList{QStringLiteral("Toate fisierele (*)")});   // Qt's, in Romanian
        QVERIFY(d->isSizeGripEnabled());
        // Rejecting the dialog makes chooseOpenFile return an empty optional.
        d->reject();
    });
    QCOMPARE(ui::chooseOpenFile(&parent), std::optional<QString>());

    // A file chosen: its full path.
    whenModal([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        QVERIFY(d != nullptr);
        d->setDirectory(dir.path());
        d->selectFile(file);
        // accept is called through QDialog, where it is public. Being virtual, it still runs the
        // file dialog's own accept, which takes the selected file.
        static_cast<QDialog*>(d)->accept();
    });
    QCOMPARE(ui::chooseOpenFile(&parent), std::optional<QString>(file));

    // The seam answers instead of the dialog.
    QWidget* asked = nullptr;
    // setOpenFileChooser returns the chooser it replaces, which is put back at the end so later
    // tests get the real dialog again.
    const auto previous = ui::setOpenFileChooser([&](QWidget* p) {
        asked = p;
        return std::optional<QString>(QStringLiteral("/x/y.xlsx"));
    });
    QCOMPARE(ui::chooseOpenFile(&parent), std::optional<QString>(QStringLiteral("/x/y.xlsx")));
    QCOMPARE(asked, &parent);
    ui::setOpenFileChooser(previous);
}

void TestShell::typedPathOfExistingFileEnablesOpen_data() {
    QTest::addColumn<QString>("folder");  // below a temporary folder
    QTest::addColumn<QString>("typed");   // "%1" stands for the temporary folder
    QTest::addColumn<bool>("exists");
    // The file always exists in the given folder. The missing row types a different name beside
    // it, and that path must leave Open disabled.
    QTest::newRow("full path, in a dot-folder") << ".demo" << "%1/.demo/raport.xlsx" << true;
    QTest::newRow("full path, in a plain folder") << "rapoarte" << "%1/rapoarte/raport.xlsx" << true;
    QTest::newRow("full path, missing file") << "rapoarte" << "%1/rapoarte/lipsa.xlsx" << false;
}

void TestShell::typedPathOfExistingFileEnablesOpen() {
    QFETCH(QString, folder);
    QFETCH(QString, typed);
    QFETCH(bool, exists);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folder is made inside the temporary one, and the file in it is created empty.
    QVERIFY(QDir(dir.path()).mkpath(folder));
    QFile f(dir.filePath(folder + QStringLiteral("/raport.xlsx")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    const QString path = typed.arg(dir.path());

    QWidget parent;
    bool openEnabled = false;
    whenModal([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        QVERIFY(d != nullptr);
        auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* open = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Open);
        QVERIFY(edit != nullptr && open != nullptr);
        d->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        // Typed key by key, as a person does, with the dialog's listing
        // catching up in between.
        for (const QChar ch : path) {
            QTest::keyClick(edit, ch.toLatin1());
            QTest::qWait(2);
        }
        // The pause lets the dialog finish checking the typed path before the state of Open is
        // read.
        QTest::qWait(200);
        openEnabled = open->isEnabled();
        // The completer's list, if it shows, goes first (as a person's
        // first click elsewhere closes it).
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        if (openEnabled) QTest::mouseClick(open, Qt::LeftButton);
        // When Open stays disabled or its click doesn't close the dialog, rejecting it still ends
        // the modal loop and makes chooseOpenFile return empty.
        if (d->isVisible()) d->reject();
    });
    const std::optional<QString> chosen = ui::chooseOpenFile(&parent);
    // Open must be enabled exactly when the file exists, and the chosen path must be the typed
    // one.
    QCOMPARE(openEnabled, exists);
    QCOMPARE(chosen, exists ? std::optional<QString>(path) : std::optional<QString>());
}

void TestShell::fileDialogsInRomanianAndSized_data() {
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("accept");   // the accepting button's caption
    QTest::newRow("open") << false << "&Deschide";
    QTest::newRow("save") << true << "&Salveaza";
}

// Qt's file dialogs speak Romanian (ui::Application installs the program's
// own texts for Qt's), and are large enough that the size, type and date
// columns show whole.
void TestShell::fileDialogsInRomanianAndSized() {
    QFETCH(bool, save);
    QFETCH(QString, accept);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const char* name : {"raport sameday iunie 2026.xlsx", "export.xlsx"}) {
        QFile f(dir.filePath(QLatin1String(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    QWidget parent;
    QStringList captions;
    QStringList headers;
    QString problem;
    QSize size;
    whenModal([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        QVERIFY(d != nullptr);
        d->setDirectory(dir.path());
        // The size is taken as the dialog first comes up, before anything in it changes.
        size = d->size();
        auto* buttons = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        captions << d->findChild<QLabel*>(QStringLiteral("lookInLabel"))->text()
                 << d->findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text()
                 << buttons->button(save ? QDialogButtonBox::Save : QDialogButtonBox::Open)->text()
                 << buttons->button(QDialogButtonBox::Cancel)->text();
        auto* tree = d->findChild<QTreeView*>(QStringLiteral("treeView"));
        // The dialog's file model fills asynchronously, so QTRY_COMPARE waits until it lists the
        // two files, and processEvents then lets the columns settle.
        QTRY_COMPARE(tree->model()->rowCount(tree->rootIndex()), 2);
        QCoreApplication::processEvents();
        QHeaderView* header = tree->header();
        int total = 0;
        // The four columns are name, size, type and date. Each column after the name must be at
        // least as wide as its content and its header, and together they must fit the viewport
        // without a horizontal scroll.
        for (int c = 0; c < 4; ++c) {
            headers << tree->model()->headerData(c, Qt::Horizontal).toString();
            total += header->sectionSize(c);
            const int need = std::max(static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(c), header->sectionSizeHint(c));
            if (c > 0 && header->sectionSize(c) < need)
                problem += QStringLiteral("column %1: %2 < %3; ").arg(c).arg(header->sectionSize(c)).arg(need);
        }
        if (total > tree->viewport()->width())
            problem += QStringLiteral("columns %1 wider than %2").arg(total).arg(tree->viewport()->width());
        d->reject();
    });
    if (save)
        QCOMPARE(ui::chooseSaveFile(&parent, QStringLiteral("x.xlsx"), QStringLiteral("Excel (*.xlsx)"),
                                    QStringLiteral("xlsx")),
                 std::optional<QString>());
    else
        QCOMPARE(ui::chooseOpenFile(&parent), std::optional<QString>());
    QCOMPARE(captions, QStringList({"Cauta in:", "&Nume fisier:", accept, "Anuleaza"}));
    QCOMPARE(headers, QStringList({"Nume", "Marime", "Tip", "Data modificarii"}));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The floor is 860 × 520 at 96 dpi, scaled by the logical DPI and capped at 90 % of the
    // primary screen's work area. At 144 dpi, for example, it is 1290 × 780, unless 90 % of the
    // screen is smaller.
    const double scale = parent.logicalDpiX() / 96.0;
    const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size() * 0.9;
    QVERIFY(size.width() >= std::min(qRound(860 * scale), room.width()));
    QVERIFY(size.height() >= std::min(qRound(520 * scale), room.height()));
}

// A full path typed in the open dialog: the next one opens in that file's
// folder, not where the first one opened.
void TestShell::openDialogComesBackToTheTypedFilesFolder() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("rapoarte")));
    const QString file = dir.filePath(QStringLiteral("rapoarte/raport.xlsx"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QWidget parent;
    whenModal([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        QVERIFY(d != nullptr);
        // The first dialog must not already open in the file's folder; if it did, the second
        // dialog opening there would prove nothing.
        QVERIFY(d->directory().absolutePath() != QFileInfo(file).absolutePath());
        auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        edit->setText(file);
        d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Open)->click();
        // If the Open click didn't close the dialog, rejecting it still ends the loop, and the
        // QCOMPARE below records the empty result.
        if (d->isVisible()) d->reject();
    });
    QCOMPARE(ui::chooseOpenFile(&parent), std::optional<QString>(file));
    QString opened;
    whenModal([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        QVERIFY(d != nullptr);
        opened = d->directory().absolutePath();
        d->reject();
    });
    QCOMPARE(ui::chooseOpenFile(&parent), std::optional<QString>());
    // The second dialog opens in the folder of the file typed into the first.
    QCOMPARE(opened, QFileInfo(file).absolutePath());
}

// A click's handler that shows a box after another window became active
// (as the window manager may do while a dialog closes): the box belongs to
// the window that was clicked.
void TestShell::boxOwnerIsWindowOfClickedWidget() {
    BoxRecorder rec;
    QWidget main;
    // main is registered as the main window and shown, so it can become the active window in the
    // middle of the click.
    ui::setMainWindow(&main);
    main.show();
    QWidget working;
    auto* button = new QPushButton(QStringLiteral("x"), &working);
    // While the click is handled, ui::handler holds the window of the clicked widget. The lambda
    // makes main active before it throws, yet the box must still belong to working.
    QObject::connect(button, &QPushButton::clicked, &working, ui::handler([&] {
        main.activateWindow();
        // If main never becomes active, the different message makes the text comparison below fail
        // and show why.
        if (!QTest::qWaitForWindowActive(&main)) throw std::runtime_error("main window not active");
        throw std::runtime_error("Nu s-a ales nici un fisier...");
    }));
    working.show();
    working.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&working));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(rec.boxes.size(), size_t{1});
    QCOMPARE(rec.boxes.back().text, QStringLiteral("Nu s-a ales nici un fisier..."));
    QCOMPARE(rec.boxes.back().owner.data(), &working);
    QVERIFY(ui::workingWindow() == nullptr);  // only while the click is handled

    // Without a click in hand, the active window owns the box.
    ui::showError(std::runtime_error("y"));
    // Once the click is handled, main, now the active window, owns the box.
    QCOMPARE(rec.boxes.back().owner.data(), &main);
    ui::setMainWindow(nullptr);
}

// BusyHold sets the wait cursor as the application's override cursor, and its destructor removes
// it both on a normal exit and when a throw unwinds through guarded.
void TestShell::busyCursorRestoresOnEveryPath() {
    QWidget window;
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    {
        ui::BusyHold busy(window);
        QVERIFY(QApplication::overrideCursor() != nullptr);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    BoxRecorder rec;
    ui::guarded([&window] {
        ui::BusyHold busy(window);
        throw std::runtime_error("x");
    });
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(rec.boxes.size(), size_t{1});
}

// Holds nest: the window stays busy until the outermost goes. Meanwhile a
// click on the busy window is dropped, not delivered late; another window
// takes its clicks.
void TestShell::busyWindowDropsItsOwnInputOnly() {
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("a"), &window);
    QWidget other;
    auto* otherButton = new QPushButton(QStringLiteral("b"), &other);
    window.show();
    other.show();
    int clicks = 0, otherClicks = 0;
    connect(button, &QPushButton::clicked, this, [&] { ++clicks; });
    connect(otherButton, &QPushButton::clicked, this, [&] { ++otherClicks; });
    {
        const ui::BusyHold outer(window);
        { const ui::BusyHold inner(window); }
        QVERIFY(ui::BusyHold::isBusy(window));
        QVERIFY(!ui::BusyHold::isBusy(other));
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // Both clicks are sent while window is busy: the first is dropped, and the one on the
        // other window is delivered.
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(otherButton, Qt::LeftButton);
    }
    // Anything still queued is handled here, so a dropped click delivered late would be counted
    // before clicks is checked.
    QCoreApplication::processEvents();
    QCOMPARE(clicks, 0);
    QCOMPARE(otherClicks, 1);
    QVERIFY(!ui::BusyHold::isBusy(window));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    // With every hold gone, a click on the same button is delivered again.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicks, 1);
}

int main(int argc, char** argv) {
    // ui::Application is created before the tests run: they depend on it catching exceptions from
    // handlers and on the Romanian texts it installs for Qt's dialogs.
    ui::Application app(argc, argv);
    TestShell t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_shell.moc"
