/*
 * Keeps the login's remembered company and user name in memory and moves them to and from a small
 * JSON file through rapidjson. open, close and loadFromFile change the open state and the optional
 * record, then call reset, which runs onReset so that bound widgets can show the new state;
 * setValue changes the record without that call. Every value stored in the record passes through
 * fitToField, so no field exceeds kFieldSize UTF-16 units. Loading validates the field list and
 * accepts at most one record, and any failure leaves the table closed and empty.
 */
#include "session/login_table.h"

#include "error/error.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <array>
#include <string>

namespace {

// loadFromFile requires the file's fields in exactly this order, and toJson writes them in it.
constexpr std::array<const char*, 2> kFieldNames{"company", "username"};

// Every layout error goes through here, so the message always names the file, followed by the
// detail.
[[noreturn]] void badLayout(const QString& path, const QString& detail) {
    throw wpv::Error(
        QStringLiteral("Fisierul \"%1\" nu are structura asteptata: %2").arg(path, detail).toStdString());
}

QString stringMember(const rapidjson::Value& object, const char* name, const QString& path) {
    const auto it = object.FindMember(name);
    // A missing member and a JSON null both read as an empty string; any other type that is not a
    // string is rejected.
    if (it == object.MemberEnd()) return {};
    if (it->value.IsNull()) return {};
    if (!it->value.IsString())
        badLayout(path, QStringLiteral("valoarea campului %1 nu este text").arg(QLatin1String(name)));
    // The explicit length keeps any embedded NUL bytes in the value.
    return QString::fromUtf8(it->value.GetString(), static_cast<qsizetype>(it->value.GetStringLength()));
}

}  // namespace

void LoginTable::open() {
    // An already open table returns here without calling onReset, so its record stays and the
    // bindings are not told.
    if (active_) return;
    active_ = true;
    record_.reset();
    reset();
}

void LoginTable::close() {
    // Runs in full even on a closed table, so onReset fires every time.
    active_ = false;
    record_.reset();
    reset();
}

void LoginTable::reset() {
    if (onReset) onReset();
}

QString LoginTable::fitToField(const QString& value) {
    if (value.size() <= kFieldSize) return value;
    qsizetype n = kFieldSize;
    // Example: for a 250-unit value whose index 199 is a high surrogate and index 200 is its low
    // half, n drops to 199, so the pair is left out whole. At(n) is valid because size exceeds
    // kFieldSize.
    if (value.at(n - 1).isHighSurrogate() && value.at(n).isLowSurrogate()) --n;
    return value.left(n);
}

QString LoginTable::value(Field field) const {
    // A closed table, or an open one with no record, gives an empty string for either field.
    if (!record_) return {};
    return field == Field::Company ? record_->company : record_->username;
}

void LoginTable::setValue(Field field, const QString& value) {
    if (!active_) return;
    // On an open, empty table, the first call creates the record with the other field empty.
    if (!record_) record_.emplace();
    (field == Field::Company ? record_->company : record_->username) = fitToField(value);
}

QByteArray LoginTable::toJson() const {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
    w.SetIndent(' ', 2);
    w.StartObject();
    w.Key("table");
    w.String("dsLogin");
    w.Key("fields");
    w.StartArray();
    for (const char* name : kFieldNames) {
        w.StartObject();
        w.Key("name");
        w.String(name);
        w.Key("type");
        w.String("string");
        w.Key("size");
        // Written from kFieldSize, but loadFromFile never checks the size it reads back.
        w.Int(static_cast<int>(kFieldSize));
        w.EndObject();
    }
    w.EndArray();
    w.Key("records");
    w.StartArray();
    if (record_) {
        const QByteArray company = record_->company.toUtf8();
        const QByteArray username = record_->username.toUtf8();
        w.StartObject();
        w.Key("company");
        // Passing the length explicitly keeps UTF-8 values that contain NUL bytes whole.
        w.String(company.constData(), static_cast<rapidjson::SizeType>(company.size()));
        w.Key("username");
        w.String(username.constData(), static_cast<rapidjson::SizeType>(username.size()));
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    QByteArray out(buffer.GetString(), static_cast<qsizetype>(buffer.GetSize()));
    out += '\n';
    return out;
}

void LoginTable::loadFromFile(const QString& path) {
    // Whatever happens below, a failed load leaves the table closed.
    active_ = false;
    // The record is dropped along with the open state, so an error part-way through never leaves
    // old data behind.
    record_.reset();
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw wpv::Error(
                QStringLiteral("Fisierul \"%1\" nu poate fi citit: %2").arg(path, file.errorString()).toStdString());
        const QByteArray bytes = file.readAll();
        // readAll does not report failure itself; checking error() tells a failed read apart from
        // an empty file.
        if (file.error() != QFileDevice::NoError)
            throw wpv::Error(
                QStringLiteral("Fisierul \"%1\" nu poate fi citit: %2").arg(path, file.errorString()).toStdString());

        rapidjson::Document doc;
        // kParseStopWhenDoneFlag stops after the first complete JSON value, so bytes that follow
        // the object are not treated as an error.
        doc.Parse<rapidjson::kParseStopWhenDoneFlag>(bytes.constData(), static_cast<size_t>(bytes.size()));
        if (doc.HasParseError())
            throw wpv::Error(QStringLiteral("Fisierul \"%1\" nu este un JSON valid: %2 (octetul %3)")
                                         .arg(path, QString::fromUtf8(rapidjson::GetParseError_En(doc.GetParseError())))
                                         .arg(doc.GetErrorOffset())
                                         .toStdString());
        if (!doc.IsObject()) badLayout(path, QStringLiteral("nu este un obiect JSON"));

        const auto fields = doc.FindMember("fields");
        if (fields == doc.MemberEnd() || !fields->value.IsArray())
            badLayout(path, QStringLiteral("lipseste lista \"fields\""));
        // The count is checked first so that the loop can index kFieldNames[i] without running
        // past its two entries.
        if (fields->value.Size() != kFieldNames.size())
            badLayout(path, QStringLiteral("tabela trebuie sa aiba campurile company si username"));
        for (rapidjson::SizeType i = 0; i < fields->value.Size(); ++i) {
            const rapidjson::Value& f = fields->value[i];
            if (!f.IsObject()) badLayout(path, QStringLiteral("definitia unui camp nu este un obiect"));
            const auto name = f.FindMember("name");
            const auto type = f.FindMember("type");
            if (name == f.MemberEnd() || !name->value.IsString() ||
                std::string(name->value.GetString()) != kFieldNames[i])
                badLayout(path, QStringLiteral("tabela trebuie sa aiba campurile company si username"));
            if (type == f.MemberEnd() || !type->value.IsString() || std::string(type->value.GetString()) != "string")
                badLayout(path, QStringLiteral("campul %1 nu este de tip text").arg(QLatin1String(kFieldNames[i])));
        }

        const auto records = doc.FindMember("records");
        if (records == doc.MemberEnd() || !records->value.IsArray())
            badLayout(path, QStringLiteral("lipseste lista \"records\""));
        // More than one record is rejected; zero records load as an open table with no record.
        if (records->value.Size() > 1) badLayout(path, QStringLiteral("tabela are mai multe inregistrari"));
        std::optional<Record> loaded;
        if (records->value.Size() == 1) {
            const rapidjson::Value& r = records->value[0];
            if (!r.IsObject()) badLayout(path, QStringLiteral("inregistrarea nu este un obiect"));
            // Values longer than kFieldSize are cut on load rather than rejected.
            loaded = Record{fitToField(stringMember(r, "company", path)),
                            fitToField(stringMember(r, "username", path))};
        }
        // State is assigned only after every check has passed, so a rejected file never shows part
        // of its data.
        active_ = true;
        record_ = std::move(loaded);
    } catch (...) {
        // onReset runs on failure too, so bindings show the closed, empty table before the error
        // travels on.
        reset();
        throw;
    }
    reset();
}

void LoginTable::saveToFile(const QString& path) const {
    const QString folder = QFileInfo(path).absolutePath();
    QDir().mkpath(folder);  // a failure shows in the file's own error below
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves the previous file intact.
    QSaveFile file(path);
    const QByteArray json = toJson();
    // A short write also counts as failure; the message carries QSaveFile's own error text.
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.commit())
        throw wpv::Error(
            QStringLiteral("Fisierul \"%1\" nu poate fi scris: %2").arg(path, file.errorString()).toStdString());
}
