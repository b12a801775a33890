// What the tests of the take-over and posting rules share: a company
// database cloned from the reference template (collections_db_fixture.h),
// conVek of the program's account pointed at it (disconnected mode, as the
// data module sets it up), the log query and the two server functions as the
// window declares them (collections/rules/function_calls.h), the regional
// settings of a Romanian workstation, and a take-over screen that records
// what the take-over asks of it. No widgets.
#pragma once

#include <QtTest>

#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "collections/rules/function_calls.h"
#include "collections/rules/log_statement.h"
#include "collections/rules/takeover.h"
#include "collections/rules/takeover_trial.h"
#include "collections_db_fixture.h"
#include "db/db.h"
#include "xlsx/workbook.h"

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
    testsupport::RegionalOverride regional;
};

// The window as the take-over sees it: answers the file dialog with `answer`,
// keeps the workbook shown, and records what it is asked: every step in
// order (trace), the boxes' texts, the status line and what it said while
// the box was up, and how deep the busy steps are.
class RecordingScreen : public collections::TakeoverScreen {
public:
    std::optional<std::string> chooseFile() override {
        trace << QStringLiteral("dialog");
        return answer;
    }
    void clearWorkbook() override {
        trace << QStringLiteral("clear");
        workbook.reset();
    }
    const xlsx::Workbook& showWorkbook(std::unique_ptr<xlsx::Workbook> loaded) override {
        trace << QStringLiteral("workbook");
        workbook = std::move(loaded);
        return *workbook;
    }
    const xlsx::Sheet& showSheet(size_t index) override {
        trace << QStringLiteral("sheet %1").arg(index);
        return workbook->sheet(index);
    }
    void showInspection() override { trace << QStringLiteral("inspection"); }
    void inform(const std::string& text) override {
        trace << QStringLiteral("inform ") + QString::fromStdString(text);
        informed.push_back(text);
        statusAtBox = status;
    }
    void warn(const std::string& text) override {
        trace << QStringLiteral("warn ") + QString::fromStdString(text);
        warned.push_back(text);
        statusAtBox = status;
    }
    void showStatus(const std::string& text, bool noted) override {
        trace << (noted ? QStringLiteral("noted status ") : QStringLiteral("status ")) + QString::fromStdString(text);
        status = text;
        statusNoted = noted;
    }
    void busy(bool on) override {
        depth += on ? 1 : -1;
        trace << (on ? QStringLiteral("busy") : QStringLiteral("idle"));
    }
    void showTrial(const collections::TakeoverTrial& trial) override {
        trace << QStringLiteral("trial %1 randuri").arg(trial.record.randuri);
        trials.push_back(trial);
    }

    std::optional<std::string> answer;
    std::unique_ptr<xlsx::Workbook> workbook;
    QStringList trace;
    std::vector<std::string> informed;
    std::vector<std::string> warned;
    std::string status = "(the line of an earlier take-over)";
    std::vector<collections::TakeoverTrial> trials;
    bool statusNoted = false;
    std::string statusAtBox;
    int depth = 0;
};

}  // namespace rulestest
