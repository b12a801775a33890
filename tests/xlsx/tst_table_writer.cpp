// The workbook writer (libxlsxwriter) as its files are read back by the
// program's own reader: a file replaced only once written whole, what a write
// that fails leaves (the old file, nothing else), a folder as the target, and
// what a sheet cannot hold (a text over a cell's length is cut and said, more
// rows than a sheet holds refused before writing).
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>
#include <string>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#endif

#include "xlsx/workbook.h"
#include "xlsxwrite/table_writer.h"

namespace {

// One text column "Adresa" of `rows` rows, each the text given by `cell`.
xlsxwrite::Table textTable(size_t rows, std::function<xlsxwrite::Value(size_t)> cell) {
    xlsxwrite::Table t;
    xlsxwrite::Column c;
    c.caption = "Adresa";
    c.cell = std::move(cell);
    t.columns.push_back(std::move(c));
    t.rows = rows;
    return t;
}

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

}  // namespace

class TestTableWriter : public QObject {
    Q_OBJECT

private slots:
    void init() { dir_ = std::make_unique<QTemporaryDir>(); }
    void cleanup() { dir_.reset(); }

    void replacesAFileOnlyWhenWritten();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void folderAsTargetIsUntouched();
    void longTextIsCutAndSaid_data();
    void longTextIsCutAndSaid();
    void tooManyRowsRefusedBeforeWriting();

private:
    QString path(const char* name) const { return dir_->filePath(QLatin1String(name)); }
    QStringList entries() const { return QDir(dir_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

    std::unique_ptr<QTemporaryDir> dir_;
};

void TestTableWriter::replacesAFileOnlyWhenWritten() {
    const QString target = path("export.xlsx");
    writeFile(target, "the old file");
    const auto w = xlsxwrite::writeTable(textTable(2, [](size_t) { return std::string_view("Str. Noua 1"); }),
                                         target.toStdString(), regional::Settings{});
    QCOMPARE(w.notice(), std::string());
    QCOMPARE(entries(), QStringList({"export.xlsx"}));
    const auto wb = xlsx::Workbook::load(target.toStdString());
    QCOMPARE(QString::fromStdString(wb->sheet(0).text(2, 0, regional::Settings{})), QStringLiteral("Str. Noua 1"));
    QCOMPARE(QString::fromStdString(wb->sheet(0).text(3, 0, regional::Settings{})), QStringLiteral("Total"));
}

void TestTableWriter::failedWriteKeepsTheOldFile_data() {
    QTest::addColumn<bool>("diskFull");
    QTest::newRow("a cell cannot be read") << false;
#ifndef _WIN32
    QTest::newRow("the disk is full") << true;
#endif
}

// The failure comes while the workbook is being written: the file it was
// to replace is there as it was, and nothing else is.
void TestTableWriter::failedWriteKeepsTheOldFile() {
    QFETCH(bool, diskFull);
    const QString target = path("export.xlsx");
    writeFile(target, "the old file");
    const auto table = textTable(5000, [diskFull](size_t r) -> xlsxwrite::Value {
        if (!diskFull && r == 3) throw std::runtime_error("Celula nu a putut fi citita");
        return std::string_view("Strada Lunga 12, bloc A, scara 3");
    });
    bool failed = false;
#ifndef _WIN32
    // A full disk as a writer meets it: no file may grow past 4 KiB.
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    if (diskFull) {
        rlimit small = previous;
        small.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &small);
    }
#endif
    try {
        xlsxwrite::writeTable(table, target.toStdString(), regional::Settings{});
    } catch (const std::exception& e) {
        failed = true;
        if (diskFull)
            QVERIFY2(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Fisierul Excel \"") + target +
                                                            QStringLiteral("\" nu a putut fi scris")),
                     e.what());
    }
#ifndef _WIN32
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousSignal);
#endif
    QVERIFY(failed);
    QCOMPARE(contents(target), QByteArray("the old file"));
    QCOMPARE(entries(), QStringList({"export.xlsx"}));
}

// An empty folder given as the target is refused, and stays.
void TestTableWriter::folderAsTargetIsUntouched() {
    const QString target = path("export.xlsx");
    QVERIFY(QDir().mkdir(target));
    try {
        xlsxwrite::writeTable(textTable(1, [](size_t) { return std::string_view("x"); }), target.toStdString(),
                              regional::Settings{});
        QFAIL("a folder was written over");
    } catch (const xlsxwrite::WriteError& e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("folder")), e.what());
    }
    QVERIFY(QFileInfo(target).isDir());
    QCOMPARE(entries(), QStringList({"export.xlsx"}));
}

void TestTableWriter::longTextIsCutAndSaid_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    const QString a32767(32767, QLatin1Char('a'));
    QTest::newRow("as long as a cell holds") << a32767 << a32767;
    QTest::newRow("35018 characters") << QString(35018, QLatin1Char('a')) << a32767;
    QTest::newRow("letters of two bytes") << QString(35018, QChar(0x0103)) << QString(32767, QChar(0x0103));
    // A character of two UTF-16 units is not split at the limit.
    QTest::newRow("emoji across the limit") << (QString(32766, QLatin1Char('a')) + QString::fromUcs4(U"\U0001F600b"))
                                            << QString(32766, QLatin1Char('a'));
}

// A text longer than a cell holds is written cut to the limit, and the
// writing says so; the rows after it are whole.
void TestTableWriter::longTextIsCutAndSaid() {
    QFETCH(QString, text);
    QFETCH(QString, kept);
    const std::string long_ = text.toStdString();
    const QString target = path("lung.xlsx");
    const auto w = xlsxwrite::writeTable(textTable(3, [&long_](size_t r) -> xlsxwrite::Value {
                                             return r == 1 ? std::string_view(long_) : std::string_view("scurt");
                                         }),
                                         target.toStdString(), regional::Settings{});
    const auto wb = xlsx::Workbook::load(target.toStdString());
    const regional::Settings rs{};
    QCOMPARE(QString::fromStdString(wb->sheet(0).text(2, 0, rs)), kept);
    QCOMPARE(QString::fromStdString(wb->sheet(0).text(3, 0, rs)), QStringLiteral("scurt"));
    QCOMPARE(QString::fromStdString(wb->sheet(0).text(4, 0, rs)), QStringLiteral("Total"));
    if (kept == text) {
        QCOMPARE(w.cutTexts, size_t{0});
        QCOMPARE(w.notice(), std::string());
    } else {
        QCOMPARE(w.cutTexts, size_t{1});
        QCOMPARE(w.notice(), std::string("Fisierul Excel a fost scris, dar un text mai lung de 32767 de caractere "
                                         "(cat primeste o celula Excel) a fost taiat la aceasta lungime: randul 3, "
                                         "coloana \"Adresa\"."));
    }
}

// 1,048,600 rows do not fit a sheet with its header and total row: refused
// with a message before a row is asked for, and no file is made.
void TestTableWriter::tooManyRowsRefusedBeforeWriting() {
    const QString target = path("mare.xlsx");
    size_t asked = 0;
    try {
        xlsxwrite::writeTable(textTable(1048600,
                                        [&asked](size_t) {
                                            ++asked;
                                            return std::string_view("x");
                                        }),
                              target.toStdString(), regional::Settings{});
        QFAIL("1048600 rows were written");
    } catch (const xlsxwrite::WriteError& e) {
        QCOMPARE(QString::fromUtf8(e.what()),
                 QStringLiteral("Fisierul Excel \"%1\" nu a fost scris: are 1048600 de randuri, iar o foaie Excel "
                                "primeste cel mult 1048574 (cu antetul si randul de total); restrangeti randurile "
                                "cu un filtru. Nu s-a schimbat nimic.")
                     .arg(target));
    }
    QCOMPARE(asked, size_t{0});
    QCOMPARE(entries(), QStringList());
}

QTEST_MAIN(TestTableWriter)
#include "tst_table_writer.moc"
