// What the tests of the take-over and posting rules share: a company
// database cloned from the reference template (collections_db_fixture.h),
// conVek of the program's account pointed at it (disconnected mode, as the
// data module sets it up), the log query and the two server functions as the
// window declares them (collections/rules/function_calls.h), and the regional settings of a Romanian workstation.
// No widgets.
#pragma once

#include <QtTest>

#include <chrono>
#include <memory>
#include <string>

#include "collections/rules/function_calls.h"
#include "collections/rules/log_statement.h"
#include "collections_db_fixture.h"
#include "db/db.h"

namespace rulestest {

struct Fixture : coltest::CompanyDb {
    explicit Fixture(std::string_view prefix)
        : coltest::CompanyDb(prefix),
          conVek("conVek"),
          log("dsLogSamedayIncasari", conVek, collections::logStatement(), collections::logColumns(),
              {collections::logKeyFields}),
          logIns(conVek),
          post(conVek) {
        coltest::pointAt(conVek, company.name());
        conVek.setDisconnectedMode(true);
        log.params().setKind("pDataIncep", db::ParamKind::Date);
    }

    // The search: the log from the start date on.
    void search(std::chrono::year_month_day start) {
        log.paramByName("pDataIncep").setDate(start);
        log.openOrRefresh();
    }

    db::Connection conVek;
    db::Query log;
    collections::LogInsFunction logIns;
    collections::PostingFunction post;
    coltest::RomanianRegional regional;
};

}  // namespace rulestest
