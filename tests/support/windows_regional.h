// Windows only: the user's regional settings in the registry
// (HKCU\Control Panel\International), set for the lifetime of an object.
// Programs started afterwards read them; a test that sets them runs alone
// (RUN_SERIAL), since every program of the user sees them.
#pragma once

#ifdef _WIN32

#include <QSettings>
#include <QString>

#include <map>
#include <optional>

namespace testdb {

// Values of the user's regional settings, put back as they were at the end.
// (Locale and LocaleName are left alone: Wine resets every value when they
// differ from the locale it runs under.)
class RegionalValues {
public:
    explicit RegionalValues(const std::map<QString, QString>& values) {
        QSettings key(keyPath(), QSettings::NativeFormat);
        for (const auto& [name, value] : values) {
            saved_[name] = key.contains(name) ? std::optional(key.value(name).toString()) : std::nullopt;
            key.setValue(name, value);
        }
    }
    ~RegionalValues() {
        QSettings key(keyPath(), QSettings::NativeFormat);
        for (const auto& [name, value] : saved_) {
            if (value)
                key.setValue(name, *value);
            else
                key.remove(name);
        }
    }
    RegionalValues(const RegionalValues&) = delete;
    RegionalValues& operator=(const RegionalValues&) = delete;

    // The settings that give what a POSIX locale gives on Linux ("C",
    // "ro_RO.UTF-8", "de_DE.UTF-8"): decimal separator, short date, long time.
    static std::map<QString, QString> ofLocale(const QString& posixName) {
        const bool c = posixName == QLatin1String("C") || posixName == QLatin1String("POSIX");
        return {{QStringLiteral("sDecimal"), c ? QStringLiteral(".") : QStringLiteral(",")},
                {QStringLiteral("sShortDate"), c ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("dd.MM.yyyy")},
                {QStringLiteral("sTimeFormat"), QStringLiteral("HH:mm:ss")}};
    }

private:
    static QString keyPath() { return QStringLiteral("HKEY_CURRENT_USER\\Control Panel\\International"); }
    std::map<QString, std::optional<QString>> saved_;
};

}  // namespace testdb

#endif
