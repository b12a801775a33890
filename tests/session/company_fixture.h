// What the login tests share with or without windows: a company database
// with users for this test program, its directory rows, and a data module
// pointed at the test clusters' directory.
#pragma once

#include "os/os.h"
#include "session/u_dmCon.h"
#include "support/testdb.h"

#include <QString>

#include <optional>
#include <string>
#include <utility>

namespace fixture {

inline std::string title() { return os::applicationTitle(); }

// A clone of vek_template where this test program's title is an active
// application, with a directory row (unique name) pointing at it.
class Company {
public:
    explicit Company(const std::string& prefix, std::optional<std::string> hashType = std::string("HashSHA2"),
                     testdb::Cluster cluster = testdb::Cluster::Ssl)
        : db_(prefix, cluster), name_("Firma " + db_.name()), cluster_(cluster) {
        auto su = db_.superuser();
        su.exec("insert into aplicatie_mob (aplicatie_mob, obs, activ) values ($1, 'teste', true)", {title()});
        // The directory lives on the SSL cluster; the company where it was made.
        testdb::addDirectoryRow(name_, testdb::env().host, testdb::env().portOf(cluster), db_.name(), hashType);
    }
    ~Company() {
        try {
            testdb::removeDirectoryRows(name_);
        } catch (...) {
        }
    }
    Company(const Company&) = delete;
    Company& operator=(const Company&) = delete;

    const std::string& name() const { return name_; }           // in the directory
    const std::string& database() const { return db_.name(); }  // the company database
    QString qname() const { return QString::fromStdString(name_); }
    QString qdatabase() const { return QString::fromStdString(db_.name()); }
    testdb::Connection superuser() const { return db_.superuser(); }

    // A user whose stored password is the text or (hashed) its SHA-256 hex,
    // computed by the server; granted this program unless told otherwise.
    void addUser(const std::string& user, const std::string& password, bool hashed, bool granted = true,
                 const std::string& workPoint = "SEDIU", const std::string& role = "operator") const {
        auto su = superuser();
        su.exec(hashed ? "insert into emitent (emitent, operator_parola, eu_punct_lucru) "
                         "values ($1::text, encode(sha256(convert_to($2::text, 'UTF8')), 'hex'), $3::text)"
                       : "insert into emitent (emitent, operator_parola, eu_punct_lucru) values ($1, $2, $3)",
                {user, password, workPoint});
        if (granted)
            su.exec("insert into aplicatie_mob_emitent (aplicatie_mob, emitent, rol) values ($1, $2, $3)",
                    {title(), user, role});
    }

private:
    testdb::CompanyDatabase db_;
    std::string name_;
    testdb::Cluster cluster_;
};

// A directory row of this test's own, removed at the end.
class DirectoryRow {
public:
    DirectoryRow(std::string company, const std::string& database, const std::optional<std::string>& hashType,
                 int port = 0)
        : company_(std::move(company)) {
        testdb::addDirectoryRow(company_, testdb::env().host, port != 0 ? port : testdb::env().port, database,
                                hashType);
    }
    ~DirectoryRow() {
        try {
            testdb::removeDirectoryRows(company_);
        } catch (...) {
        }
    }
    DirectoryRow(const DirectoryRow&) = delete;
    DirectoryRow& operator=(const DirectoryRow&) = delete;
    QString qname() const { return QString::fromStdString(company_); }

private:
    std::string company_;
};

// The data module's directory connection on the test cluster (the directory
// server is a build setting; the tests' clusters run on ports of their own).
inline void pointAtTestDirectory(TdmCon& dm, testdb::Cluster cluster = testdb::Cluster::Ssl) {
    dm.conVekMob.setServer(testdb::env().host);
    dm.conVekMob.setPort(testdb::env().portOf(cluster));
}

}  // namespace fixture
