// What the tests of the take-over and posting rules share: a company
// database cloned from the reference template, conVek of the program's
// account pointed at it (disconnected mode, as the data module sets it up),
// the log query and the two server functions as the window declares them,
// and the regional settings of a Romanian workstation. No widgets.
#pragma once

#include <QtTest>

#include <memory>
#include <string>

#include "collections/log_statement.h"
#include "db/db.h"
#include "regional/regional.h"
#include "site/site.h"
#include "support/testdb.h"

namespace QTest {
template <>
inline char* toString(const std::string& text) {
    return QTest::toString(QByteArray::fromStdString(text));
}
}  // namespace QTest

namespace rulestest {

struct Fixture {
    explicit Fixture(std::string_view prefix)
        : company(prefix),
          su(company.superuser()),
          conVek("conVek"),
          log("dsLogSamedayIncasari", conVek, collections::logStatement(), collections::logColumns(),
              {collections::logKeyFields}),
          logIns("o_sameday_log_ins", conVek, "SELECT * FROM o_sameday_log_ins(:pjsonincasramburs)"),
          post("o_generare_incasare_awb_sameday", conVek,
               "SELECT * FROM o_generare_incasare_awb_sameday(:pemitent, :pawb, :pdataawb)") {
        const testdb::Env& e = testdb::env();
        conVek.setServer(e.host);
        conVek.setPort(e.port);
        conVek.setDatabase(company.name());
        conVek.setUsername(site::databaseUser());
        conVek.setPassword(site::databasePassword());
        conVek.setSslMode(db::SslMode::Require);
        conVek.setDisconnectedMode(true);
        log.params().setKind("pDataIncep", db::ParamKind::Date);
        logIns.params().setKind("pjsonincasramburs", db::ParamKind::Text);
        post.params().setKind("pemitent", db::ParamKind::Text);
        post.params().setKind("pawb", db::ParamKind::Text);
        post.params().setKind("pdataawb", db::ParamKind::Date);
        regional::Settings s;
        s.decimalSeparator = ",";
        s.digitGroupSeparator = ".";
        s.shortDateFormat = "%d.%m.%Y";
        s.longTimeFormat = "%H:%M:%S";
        regional::setOverride(s);
    }
    ~Fixture() { regional::setOverride(std::nullopt); }

    // The search: the log from the start date on.
    void search(std::chrono::year_month_day start) {
        log.paramByName("pDataIncep").setDate(start);
        log.openOrRefresh();
    }

    long long scalarInt(const std::string& sql) {
        const testdb::Value v = su.scalar(sql);
        return v ? std::stoll(*v) : -1;
    }

    testdb::CompanyDatabase company;
    testdb::Connection su;
    db::Connection conVek;
    db::Query log;
    db::StoredFunction logIns;
    db::StoredFunction post;
};

}  // namespace rulestest
