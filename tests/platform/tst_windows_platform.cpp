// The Windows halves as a Windows process sees them (run under Wine by
// ./package-windows): the user's regional settings written into the registry
// (HKCU\Control Panel\International) and read back by a fresh process; the
// title of an executable whose name has capitals and Romanian letters; the
// roaming folder of the remembered-login file; xlsx-upload.exe byte-identical
// to the Linux tool over the corpus, under the same regional settings; the
// date form the take-over sends, and the demo report's dates recorded under
// English (United States) settings.
#include <QtTest>

#include <map>
#include <optional>

#include "os/os.h"
#include "session/u_frmLogin.h"
#include "support/testdb.h"
#include "support/windows_regional.h"

namespace {

using testdb::RegionalValues;

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run run(const QString& program, const QStringList& arguments = {}) {
    QProcess process;
    process.start(program, arguments);
    Run r;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return r;
    }
    r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = process.readAllStandardOutput();
    r.err = process.readAllStandardError();
    return r;
}

// The probe's "name=value" lines.
std::map<QString, QString> probe(const QString& program = QStringLiteral(PLATFORM_PROBE)) {
    const Run r = run(program);
    std::map<QString, QString> values;
    if (r.exitCode != 0) return values;
    for (const QByteArray& line : r.out.split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        const qsizetype eq = text.indexOf(QLatin1Char('='));
        if (eq > 0) values[text.left(eq)] = text.mid(eq + 1);
    }
    return values;
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing " + path.toUtf8() + ">");
}

}  // namespace

class TestWindowsPlatform : public QObject {
    Q_OBJECT

private slots:
    void regionalSettings_data();
    void regionalSettings();
    void dateForm_data();
    void dateForm();
    void demoReportUnderUsSettings();
    void titleFromModulePath();
    void roamingFolder();
    void linuxOutputsPresent();
    void uploadMatchesLinuxTool_data();
    void uploadMatchesLinuxTool();
};

void TestWindowsPlatform::regionalSettings_data() {
    QTest::addColumn<QString>("sDecimal");
    QTest::addColumn<QString>("sShortDate");
    QTest::addColumn<QString>("sTimeFormat");
    QTest::addColumn<QString>("s2359");
    QTest::addColumn<QString>("date");    // 2024-03-05
    QTest::addColumn<QString>("time");    // 14:05:09
    QTest::addColumn<QString>("number");  // -1234.5
    QTest::newRow("Romanian") << "," << "dd.MM.yyyy" << "HH:mm:ss" << "PM" << "05.03.2024" << "14:05:09" << "-1234,5";
    QTest::newRow("US") << "." << "M/d/yyyy" << "h:mm:ss tt" << "PM" << "3/5/2024" << "2:05:09 PM" << "-1234.5";
    QTest::newRow("British") << "." << "dd/MM/yyyy" << "HH:mm:ss" << "PM" << "05/03/2024" << "14:05:09" << "-1234.5";
    QTest::newRow("own texts") << QString::fromUtf8("\xC2\xB7") << "yyyy-MM-dd" << "tt hh.mm.ss" << "p.m."
                               << "2024-03-05" << "p.m. 02.05.09" << QString::fromUtf8("-1234\xC2\xB7" "5");
}

void TestWindowsPlatform::regionalSettings() {
    QFETCH(QString, sDecimal);
    QFETCH(QString, sShortDate);
    QFETCH(QString, sTimeFormat);
    QFETCH(QString, s2359);
    const RegionalValues values({{QStringLiteral("sDecimal"), sDecimal},
                                 {QStringLiteral("sShortDate"), sShortDate},
                                 {QStringLiteral("sTimeFormat"), sTimeFormat},
                                 {QStringLiteral("s2359"), s2359}});
    auto seen = probe();
    QVERIFY2(!seen.empty(), "the probe did not run");
    QTEST(seen[QStringLiteral("date")], "date");
    QTEST(seen[QStringLiteral("time")], "time");
    QTEST(seen[QStringLiteral("number")], "number");
    QCOMPARE(seen[QStringLiteral("decimal")], sDecimal);
}

// What the take-over tells the company database of its dates: the pictures
// the user's settings show, the calendar's two-digit-year maximum, and the
// month names where the short date names months.
void TestWindowsPlatform::dateForm_data() {
    QTest::addColumn<QString>("sShortDate");
    QTest::addColumn<QString>("sTimeFormat");
    QTest::addColumn<QString>("date");     // 2024-03-05
    QTest::addColumn<int>("months");       // names sent
    QTest::newRow("US") << "M/d/yyyy" << "h:mm:ss tt" << "3/5/2024" << 0;
    QTest::newRow("Hungarian") << "yyyy. MM. dd." << "H:mm:ss" << "2024. 03. 05." << 0;
    QTest::newRow("month names") << "dd-MMM-yy" << "HH:mm:ss" << "05-Mar-24" << 24;
}

void TestWindowsPlatform::dateForm() {
    QFETCH(QString, sShortDate);
    QFETCH(QString, sTimeFormat);
    QFETCH(int, months);
    const RegionalValues values({{QStringLiteral("sShortDate"), sShortDate},
                                 {QStringLiteral("sTimeFormat"), sTimeFormat}});
    auto seen = probe();
    QVERIFY2(!seen.empty(), "the probe did not run");
    QCOMPARE(seen[QStringLiteral("shortdate")], sShortDate);
    QCOMPARE(seen[QStringLiteral("longtime")], sTimeFormat);
    if (months == 0) {
        QCOMPARE(seen[QStringLiteral("months")], QString());
        QTEST(seen[QStringLiteral("date")], "date");
    } else {
        const QString names = seen[QStringLiteral("months")];
        QVERIFY2(names.startsWith(QLatin1Char('{')) && names.endsWith(QLatin1Char('}')), qPrintable(names));
        QCOMPARE(names.count(QLatin1Char(',')) + 1, months);
    }
    bool isNumber = false;
    const int yearMax = seen[QStringLiteral("yearmax")].toInt(&isNumber);
    QVERIFY2(isNumber && yearMax >= 99 && yearMax <= 9999, qPrintable(seen[QStringLiteral("yearmax")]));
}

// The demo report as a workstation with English (United States) regional
// settings takes it over: xlsx-upload.exe writes its cells as the program
// does, the settings are the ones the program sends, and the company
// database records every collection with its date.
void TestWindowsPlatform::demoReportUnderUsSettings() {
    const RegionalValues values({{QStringLiteral("sDecimal"), QStringLiteral(".")},
                                 {QStringLiteral("sShortDate"), QStringLiteral("M/d/yyyy")},
                                 {QStringLiteral("sTimeFormat"), QStringLiteral("h:mm:ss tt")}});
    auto seen = probe();
    QVERIFY2(!seen.empty(), "the probe did not run");
    const Run upload = run(QStringLiteral(XLSX_UPLOAD_TOOL), {QStringLiteral(DEMO_WORKBOOK)});
    QCOMPARE(upload.exitCode, 0);
    QVERIFY2(upload.out.contains("\"dataAwb\":\"") && upload.out.contains("/20"), upload.out.left(400).constData());

    testdb::CompanyDatabase company("windemo");
    testdb::Connection vek = company.vek();
    vek.exec("select set_config('wparvolen.data_scurta', $1, false), set_config('wparvolen.ora_lunga', $2, false), "
             "set_config('wparvolen.an_maxim', $3, false), set_config('wparvolen.luni', $4, false)",
             {seen[QStringLiteral("shortdate")].toStdString(), seen[QStringLiteral("longtime")].toStdString(),
              seen[QStringLiteral("yearmax")].toStdString(), seen[QStringLiteral("months")].toStdString()});
    const auto text = [](const testdb::Value& v) { return QString::fromStdString(v.value_or("NULL")); };
    QCOMPARE(text(vek.scalar("select randuri from o_sameday_log_ins($1)", {upload.out.toStdString()})),
             QStringLiteral("22"));
    testdb::Connection su = company.superuser();
    QCOMPARE(text(su.scalar("select count(*) from log_sameday_incasari where data_awb is null")), QStringLiteral("0"));
    // Only the collection date typed as "ieri" draws a note.
    QCOMPARE(text(su.scalar("select count(*) from log_sameday_incasari where err_ins_vek is not null")),
             QStringLiteral("1"));
}

void TestWindowsPlatform::titleFromModulePath() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = QString::fromUtf8("\xC3\x8E" "ncas\xC4\x83" "riRAPIDE-\xC8\x98\xC8\x9A.Test.exe");
    const QString copy = dir.filePath(name);
    QVERIFY(QFile::copy(QStringLiteral(PLATFORM_PROBE), copy));
    auto seen = probe(copy);
    QVERIFY2(!seen.empty(), "the copied probe did not run");
    // Cut before the first full stop; every character after the first lower-cased.
    QCOMPARE(seen[QStringLiteral("title")], QString::fromUtf8("\xC3\x8E" "ncas\xC4\x83" "rirapide-\xC8\x99\xC8\x9B"));
    const QString path = seen[QStringLiteral("path")];
    QVERIFY2(path.endsWith(QLatin1Char('\\') + name), qPrintable(path));
    QVERIFY2(path.size() > 3 && path[1] == QLatin1Char(':') && path[2] == QLatin1Char('\\'), qPrintable(path));
}

void TestWindowsPlatform::roamingFolder() {
    // The prefix's roaming folder, which Wine also names in APPDATA.
    const QString appData = qEnvironmentVariable("APPDATA");
    QVERIFY(!appData.isEmpty());
    QVERIFY(QFileInfo(appData).isDir());
    auto seen = probe();
    QCOMPARE(seen[QStringLiteral("roaming")], appData);
    QCOMPARE(QString::fromStdString(os::roamingAppDataFolder()), appData);
    QCOMPARE(TfrmLogin::rememberedLoginFile(), appData + QStringLiteral("\\VekLurev.json"));
    // The override that tests use replaces it and is taken back.
    os::setRoamingAppDataOverride(std::string("C:\\elsewhere"));
    QCOMPARE(TfrmLogin::rememberedLoginFile(), QStringLiteral("C:\\elsewhere\\VekLurev.json"));
    os::setRoamingAppDataOverride(std::nullopt);
    QCOMPARE(QString::fromStdString(os::roamingAppDataFolder()), appData);
}

// LINUX_UPLOAD_DIR holds what the Linux xlsx-upload printed under
// LC_ALL=ro_RO.UTF-8 (./package-windows writes it): cases.txt names one
// workbook a line as "<n><TAB><path>"; <n>.out, <n>.err and <n>.rc are its
// standard output, standard error and exit code.
void TestWindowsPlatform::linuxOutputsPresent() {
    QVERIFY2(QFileInfo::exists(QStringLiteral(LINUX_UPLOAD_DIR "/cases.txt")),
             "no Linux outputs: run the suite through ./package-windows");
}

void TestWindowsPlatform::uploadMatchesLinuxTool_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("stem");
    QFile cases(QStringLiteral(LINUX_UPLOAD_DIR "/cases.txt"));
    if (!cases.open(QIODevice::ReadOnly)) return;
    for (const QByteArray& line : cases.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split('\t');
        if (parts.size() != 2) continue;
        const QString path = QString::fromUtf8(parts[1]);
        QTest::newRow(qPrintable(QFileInfo(path).fileName()))
            << path << QStringLiteral(LINUX_UPLOAD_DIR "/") + QString::fromUtf8(parts[0]);
    }
}

void TestWindowsPlatform::uploadMatchesLinuxTool() {
    QFETCH(QString, path);
    QFETCH(QString, stem);
    // What ro_RO.UTF-8 gives on Linux.
    const RegionalValues values(RegionalValues::ofLocale(QStringLiteral("ro_RO.UTF-8")));
    const Run r = run(QStringLiteral(XLSX_UPLOAD_TOOL), {path});
    QCOMPARE(r.exitCode, readFile(stem + QStringLiteral(".rc")).trimmed().toInt());
    // The upload text byte for byte; the message on standard error (a text
    // stream, "\r\n" on Windows) line for line.
    QCOMPARE(r.out, readFile(stem + QStringLiteral(".out")));
    QCOMPARE(QByteArray(r.err).replace("\r\n", "\n"), readFile(stem + QStringLiteral(".err")));
}

QTEST_MAIN(TestWindowsPlatform)
#include "tst_windows_platform.moc"
