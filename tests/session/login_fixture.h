// What the login and main-window tests share: recorded message boxes, a
// roaming folder of their own, typing into boxes, and (company_fixture.h) a
// company database with users for this test program and a data module
// pointed at the test clusters' directory.
#pragma once

#include "company_fixture.h"
#include "support/box_recorder.h"
#include "ui/boxes.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>

#include <optional>
#include <string>
#include <vector>

namespace fixture {

// Records the boxes instead of showing them, for its lifetime.
using testsupport::BoxRecorder;

// The roaming folder of the remembered-login file pointed at a fresh folder
// for its lifetime: XDG_CONFIG_HOME here; on Windows, where the folder comes
// from the shell (CSIDL_APPDATA), the override of os.h.
class ConfigHome {
public:
#ifdef _WIN32
    ConfigHome() { pointAt(dir_.path()); }
    ~ConfigHome() { os::setRoamingAppDataOverride(std::nullopt); }
#else
    ConfigHome() : saved_(qgetenv("XDG_CONFIG_HOME")), had_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", dir_.path().toUtf8());
    }
    ~ConfigHome() {
        if (had_)
            qputenv("XDG_CONFIG_HOME", saved_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
#endif
    ConfigHome(const ConfigHome&) = delete;
    ConfigHome& operator=(const ConfigHome&) = delete;

    QString path() const { return dir_.path(); }
    // As the program names it in its messages (with "\\" on Windows).
    QString file() const { return QDir::toNativeSeparators(dir_.filePath(QStringLiteral("VekLurev.json"))); }
    // Points the folder somewhere else (a file, a missing folder).
#ifdef _WIN32
    void pointAt(const QString& path) { os::setRoamingAppDataOverride(QDir::toNativeSeparators(path).toStdString()); }
#else
    void pointAt(const QString& path) { qputenv("XDG_CONFIG_HOME", path.toUtf8()); }
#endif

private:
    QTemporaryDir dir_;
#ifndef _WIN32
    QByteArray saved_;
    bool had_ = false;
#endif
};

// Types text into a widget as key presses, one per character (QTest's own
// keyClicks takes Latin-1 only).
inline void typeText(QWidget* widget, const QString& text) {
    for (const char32_t c : text.toUcs4()) {
        const QString ch = QString::fromUcs4(&c, 1);
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, ch, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, ch, Qt::NoModifier);
    }
}

// Replaces what a box holds by typing the text.
inline void retype(QLineEdit* box, const QString& text) {
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    typeText(box, text);
}

// Runs fn once the next modal window is up and its loop runs.
inline void whenModal(std::function<void(QWidget*)> fn) {
    QTimer::singleShot(0, [fn = std::move(fn)]() mutable {
        QWidget* w = QApplication::activeModalWidget();
        if (w == nullptr || !w->isVisible()) {
            whenModal(std::move(fn));
            return;
        }
        fn(w);
    });
}

}  // namespace fixture
