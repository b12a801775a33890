// The remembered-login table dsLogin and its file: the JSON layout, the round
// trip, the 200-character fields, files that cannot be read or written.
#include "error/error.h"
#include "session/login_table.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Tests the remembered-login table by opening it, setting its company and username through
// setValue, reading them back with value() or record(), and saving and reloading through
// saveToFile and loadFromFile into a fresh table. A failed load throws wpv::Error, whose message
// must name the path, and leaves the table closed with no record. Every load, good or bad, calls
// onReset exactly once. writeFile puts raw bytes in place, and QVERIFY stops it early if the file
// cannot be opened, so data rows can supply hand-made file contents.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Returns the what() text of the wpv::Error that loadFromFile throws, or an empty QString when the
// load succeeds, so tests can check the message with contains() instead of catching; other
// exception types pass through.
QString loadError(LoginTable& t, const QString& path) {
    try {
        t.loadFromFile(path);
    } catch (const wpv::Error& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

}  // namespace

// QtTest runs each slot once per row that its _data slot of the same name adds, and QFETCH reads
// that row's columns.
class TestLoginTable : public QObject {
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void roundTrip_data();
    void roundTrip();
    void firstChangeInsertsRecord();
    void closedTableTakesNoChanges();
    void fieldsKeep200Characters_data();
    void fieldsKeep200Characters();
    void unreadableFile_data();
    void unreadableFile();
    void unwritableFile_data();
    void unwritableFile();
    void saveCreatesMissingFolder();
};

void TestLoginTable::layout_data() {
    QTest::addColumn<bool>("withRecord");
    QTest::newRow("empty table") << false;
    QTest::newRow("one record") << true;
}

// Checks the exact JSON that toJson writes: a fields array naming company, then username, each a
// string of size 200, and a records array holding at most one record.
void TestLoginTable::layout() {
    QFETCH(bool, withRecord);
    LoginTable t;
    t.open();
    if (withRecord) {
        t.setValue(LoginTable::Field::Company, QStringLiteral("ACME"));
        t.setValue(LoginTable::Field::Username, QStringLiteral("ana"));
    }
    // Read back by another JSON parser than the one that wrote it.
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(t.toJson(), &err);
    QCOMPARE(err.error, QJsonParseError::NoError);
    const QJsonObject root = doc.object();
    const QJsonArray fields = root.value("fields").toArray();
    QCOMPARE(fields.size(), 2);
    QCOMPARE(fields[0].toObject(), (QJsonObject{{"name", "company"}, {"type", "string"}, {"size", 200}}));
    QCOMPARE(fields[1].toObject(), (QJsonObject{{"name", "username"}, {"type", "string"}, {"size", 200}}));
    const QJsonArray records = root.value("records").toArray();
    // An opened table with no setValue call has zero records, so the empty-table row expects an
    // empty records array rather than one record of empty strings.
    QCOMPARE(records.size(), withRecord ? 1 : 0);
    if (withRecord) QCOMPARE(records[0].toObject(), (QJsonObject{{"company", "ACME"}, {"username", "ana"}}));
}

void TestLoginTable::roundTrip_data() {
    QTest::addColumn<bool>("withRecord");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("username");
    QTest::newRow("plain") << true << "ACME SRL" << "ana";
    QTest::newRow("non-ASCII") << true << "Încasări Țară SRL" << "Ștefan";
    // toJson must escape the quotes, backslash, newline and tab, and loadFromFile must restore
    // them; the username is itself JSON text that must come back as a plain string.
    QTest::newRow("quotes, backslashes, controls") << true << "A \"B\" \\ C\n\tD" << "{\"x\":1}";
    QTest::newRow("spaces kept") << true << "  ACME  " << " ana ";
    // Both of the last two rows store empty strings, but only the first calls setValue, so after
    // loading record() must tell a record of two empty fields apart from no record.
    QTest::newRow("empty values") << true << "" << "";
    QTest::newRow("no record") << false << "" << "";
}

void TestLoginTable::roundTrip() {
    QFETCH(bool, withRecord);
    QFETCH(QString, company);
    QFETCH(QString, username);
    QTemporaryDir dir;
    const QString path = dir.filePath("VekLurev.json");
    LoginTable t;
    t.open();
    if (withRecord) {
        t.setValue(LoginTable::Field::Company, company);
        t.setValue(LoginTable::Field::Username, username);
    }
    t.saveToFile(path);

    LoginTable back;
    int resets = 0;
    // onReset is set before loadFromFile so that only the one reset caused by the load is counted.
    back.onReset = [&] { ++resets; };
    back.loadFromFile(path);
    QVERIFY(back.active());
    QCOMPARE(resets, 1);
    QCOMPARE(back.record().has_value(), withRecord);
    if (withRecord) QCOMPARE(*back.record(), (LoginTable::Record{company, username}));

    // Loading replaces what the table held.
    LoginTable other;
    other.open();
    other.setValue(LoginTable::Field::Company, QStringLiteral("OLD"));
    other.loadFromFile(path);
    // other held a record with Company set to OLD; after the no-record file is loaded it has none,
    // so loading replaces the record rather than merging into it.
    QCOMPARE(other.record().has_value(), withRecord);
}

// An open table starts with no record; the first setValue creates one with the other field an
// empty QString, and later calls update that same record.
void TestLoginTable::firstChangeInsertsRecord() {
    LoginTable t;
    t.open();
    QVERIFY(!t.record());
    t.setValue(LoginTable::Field::Username, QStringLiteral("ana"));
    QVERIFY(t.record().has_value());
    QCOMPARE(*t.record(), (LoginTable::Record{QString(), QStringLiteral("ana")}));
    t.setValue(LoginTable::Field::Company, QStringLiteral("ACME"));
    QCOMPARE(*t.record(), (LoginTable::Record{QStringLiteral("ACME"), QStringLiteral("ana")}));
}

// setValue on a table that was never opened is ignored and does not open it; close() drops the
// record, and value() then gives an empty QString.
void TestLoginTable::closedTableTakesNoChanges() {
    LoginTable t;
    t.setValue(LoginTable::Field::Company, QStringLiteral("ACME"));
    QVERIFY(!t.active());
    QVERIFY(!t.record());
    t.open();
    t.setValue(LoginTable::Field::Company, QStringLiteral("ACME"));
    t.close();
    QVERIFY(!t.record());
    QCOMPARE(t.value(LoginTable::Field::Company), QString());
}

void TestLoginTable::fieldsKeep200Characters_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    const QString a200(200, QLatin1Char('a'));
    QTest::newRow("200 kept whole") << a200 << a200;
    QTest::newRow("250 cut to 200") << a200 + QString(50, QLatin1Char('b')) << a200;
    // The 199 'a's fill UTF-16 positions 0 to 198 and the emoji takes 199 and 200, so a cut at 200
    // units would keep half of it; the whole emoji goes, along with the x after it.
    QTest::newRow("surrogate pair not split") << QString(199, QLatin1Char('a')) + QStringLiteral("😀x")
                                              << QString(199, QLatin1Char('a'));
}

void TestLoginTable::fieldsKeep200Characters() {
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QTemporaryDir dir;
    const QString path = dir.filePath("VekLurev.json");
    LoginTable t;
    t.open();
    t.setValue(LoginTable::Field::Company, typed);
    // The cut already happens in setValue, before any file is written.
    QCOMPARE(t.value(LoginTable::Field::Company), kept);
    t.saveToFile(path);
    LoginTable back;
    back.loadFromFile(path);
    QCOMPARE(back.value(LoginTable::Field::Company), kept);

    // A longer value written into the file by hand is cut the same way.
    const QByteArray json = "{\"fields\":[{\"name\":\"company\",\"type\":\"string\",\"size\":200},"
                            "{\"name\":\"username\",\"type\":\"string\",\"size\":200}],"
                            "\"records\":[{\"company\":\"" + typed.toUtf8() + "\",\"username\":\"u\"}]}";
    // The typed text goes into the JSON unescaped, which works because no row's text holds a quote
    // or a backslash.
    writeFile(path, json);
    back.loadFromFile(path);
    QCOMPARE(back.value(LoginTable::Field::Company), kept);
}

void TestLoginTable::unreadableFile_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("says");
    // A valid fields part shared by the rows that break only the records part.
    const QByteArray fields = "\"fields\":[{\"name\":\"company\",\"type\":\"string\",\"size\":200},"
                              "{\"name\":\"username\",\"type\":\"string\",\"size\":200}]";
    // Rows expect one of two message fragments: one for bytes that do not parse as JSON, including
    // an empty file, and one for parsed JSON of the wrong shape, such as a non-object, missing or
    // renamed fields, missing records, two records or a non-string value.
    QTest::newRow("not JSON") << QByteArray("{\"fields\": [") << "nu este un JSON valid";
    QTest::newRow("empty file") << QByteArray("") << "nu este un JSON valid";
    QTest::newRow("array") << QByteArray("[]") << "nu are structura asteptata";
    QTest::newRow("no fields") << QByteArray("{\"records\":[]}") << "nu are structura asteptata";
    QTest::newRow("other fields")
        << QByteArray("{\"fields\":[{\"name\":\"firma\",\"type\":\"string\"},{\"name\":\"user\",\"type\":\"string\"}],"
                      "\"records\":[]}")
        << "nu are structura asteptata";
    QTest::newRow("no records") << "{" + fields + "}" << "nu are structura asteptata";
    QTest::newRow("two records") << "{" + fields + ",\"records\":[{\"company\":\"a\"},{\"company\":\"b\"}]}"
                                 << "nu are structura asteptata";
    QTest::newRow("value not text") << "{" + fields + ",\"records\":[{\"company\":5}]}"
                                    << "nu are structura asteptata";
}

void TestLoginTable::unreadableFile() {
    QFETCH(QByteArray, content);
    QFETCH(QString, says);
    QTemporaryDir dir;
    const QString path = dir.filePath("VekLurev.json");
    writeFile(path, content);
    LoginTable t;
    t.open();
    // The table is opened and given a record first, so the test can show that a failed load drops
    // it and closes the table.
    t.setValue(LoginTable::Field::Company, QStringLiteral("ACME"));
    int resets = 0;
    t.onReset = [&] { ++resets; };
    const QString error = loadError(t, path);
    QVERIFY2(error.contains(says), qPrintable(error));
    QVERIFY2(error.contains(path), qPrintable(error));
    QVERIFY(!t.active());
    QVERIFY(!t.record());
    QCOMPARE(resets, 1);  // the boxes are told the table closed
}

void TestLoginTable::unwritableFile_data() {
    QTest::addColumn<QString>("layout");  // what stands where the file or its folder should be
    QTest::addColumn<QString>("says");    // the file system's own message
    QTest::newRow("folder is a file") << "folder-is-file" << "Not a directory";
    // The says column is checked only outside Windows; for a folder at the file's path only the
    // substring directory is required.
    QTest::newRow("file is a folder") << "file-is-folder" << "directory";
}

void TestLoginTable::unwritableFile() {
    QFETCH(QString, layout);
    QFETCH(QString, says);
    QTemporaryDir dir;
    QString path;
    if (layout == QLatin1String("folder-is-file")) {
        // A plain file named config stands where the file's folder must go, so the folder cannot
        // be created.
        writeFile(dir.filePath("config"), "x");
        path = dir.filePath("config/VekLurev.json");
    } else {
        path = dir.filePath("VekLurev.json");
        // mkpath makes a folder at the file's own path, so opening that path as a file for writing
        // fails.
        QVERIFY(QDir().mkpath(path));
    }
    LoginTable t;
    t.open();
    try {
        t.saveToFile(path);
        QFAIL("the file was written");
    } catch (const wpv::Error& e) {
        const QString error = QString::fromUtf8(e.what());
        const QString head = QStringLiteral("Fisierul \"%1\" nu poate fi scris: ").arg(path);
        // The message must be the fixed prefix naming the path, followed by at least two more
        // characters of reason from the file system.
        QVERIFY2(error.startsWith(head) && error.size() > head.size() + 1, qPrintable(error));
#ifndef _WIN32
        // Windows words the reason its own way (and Wine another).
        QVERIFY2(error.contains(says), qPrintable(error));
#endif
    }
    // Nor can it be read back.
    if (layout == QLatin1String("file-is-folder")) QVERIFY(loadError(t, path).contains(path));
}

// saveToFile must create the missing new/config folders before writing, and reloading the username
// shows the file was actually written there.
void TestLoginTable::saveCreatesMissingFolder() {
    QTemporaryDir dir;
    const QString path = dir.filePath("new/config/VekLurev.json");
    LoginTable t;
    t.open();
    t.setValue(LoginTable::Field::Username, QStringLiteral("ana"));
    t.saveToFile(path);
    LoginTable back;
    back.loadFromFile(path);
    QCOMPARE(back.value(LoginTable::Field::Username), QStringLiteral("ana"));
}

QTEST_GUILESS_MAIN(TestLoginTable)
#include "tst_logintable.moc"
