// The cases that the login window's tests (tst_login) and the login's rules
// (tst_login_rules) both run, one table each, so that a case added here is
// tried through the window and without it.
#pragma once

#include <QString>
#include <QtTest>

#include <optional>
#include <string>

Q_DECLARE_METATYPE(std::optional<std::string>)

namespace fixture {

// A successful login and the session values it leaves: the company
// ("hashed" or "plain"), user, password, the user's work point and role.
inline void sessionCases() {
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("workPoint");
    QTest::addColumn<QString>("role");
    QTest::newRow("hashed passwords") << "hashed" << "ana" << "ana123" << "SEDIU CLUJ" << "operator";
    QTest::newRow("plain passwords") << "plain" << "ana" << "ana123" << "PUNCT 2" << "operator";
    QTest::newRow("user name with spaces") << "hashed" << " Maria Ionescu " << "m" << "DEPOZIT" << "sef";
}

// The directory row's pw_hash_type (nullopt: NULL), whether the stored
// password is the digest, the password stored and typed, and whether the
// login succeeds.
inline void hashTypeCases() {
    QTest::addColumn<std::optional<std::string>>("hashType");
    QTest::addColumn<bool>("storedHashed");
    QTest::addColumn<QString>("password");  // stored (or its digest) and typed
    QTest::addColumn<bool>("succeeds");
    using H = std::optional<std::string>;
    QTest::newRow("HashSHA2, non-ASCII") << H("HashSHA2") << true << "Parolă€ș 𝄞" << true;
    QTest::newRow("HashSHA2, empty password") << H("HashSHA2") << true << "" << true;
    QTest::newRow("HashSHA2, stored plain") << H("HashSHA2") << false << "Secret1" << false;
    QTest::newRow("hashsha2 sends as typed") << H("hashsha2") << false << "Secret1" << true;
    QTest::newRow("hashsha2 does not hash") << H("hashsha2") << true << "Secret1" << false;
    QTest::newRow("trailing space sends as typed") << H("HashSHA2 ") << false << "Secret1" << true;
    QTest::newRow("empty type sends as typed") << H("") << false << "Secret1" << true;
    QTest::newRow("NULL type sends as typed") << H() << false << "Secret1" << true;
}

// Two directory rows of one company name: the good one first or second.
inline void firstDirectoryRowCases() {
    QTest::addColumn<bool>("goodFirst");
    QTest::newRow("good row first") << true;
    QTest::newRow("missing database first") << false;
}

}  // namespace fixture
