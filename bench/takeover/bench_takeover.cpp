// The take-over of a courier report through the collections window, against
// its floor: the work no take-over of that file can skip, done by other
// programs. Prints the figures side by side; asserts nothing. Run it through
// bench/takeover/run.
//
//   bench_takeover --workbook FILE --xlsx-upload TOOL --fill SCRIPT
//                  [--collections N] [--repeat R]
//
// Under scripts/with-test-db. Builds a company database of its own on the SSL
// cluster and fills it with N collections (1,000,000 by default) with
// bench/data/fill-collections. Then, R times (3 by default), each on the same
// log (the report's collections removed from it before each):
//   window  the real window on the offscreen platform, searched from the
//           date it proposes (today minus 30 days), then ButtonAlegeFisierClick
//           with the file dialog answered: load, header check, upload text,
//           o_sameday_log_ins, the refresh of the log, the success box;
//   floor   unzip -p of the worksheet and shared-strings parts (inflating
//           what must be read), plus COPY of the rows the window recorded,
//           their values already converted, into the same table with the
//           same indexes (the server's time, psql's \timing), plus psql
//           fetching the log statement from the same start date over TCP
//           with SSL, as the refresh does (its connect included, as the
//           window's refresh makes one in disconnected mode);
//   peers   for comparison: xlsx-upload FILE > upload.json, then psql (as
//           vek over TCP, with SSL like the program) running
//               \set t `cat upload.json`
//               select * from o_sameday_log_ins(:'t');
// The best wall time of each counts; the window's total is put beside the
// floor's sum with the ratio to the target (1.5). Beside them, the window's
// steps timed one by one in this process, to show where its time goes.
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "collections/report/collections_upload.h"
#include "collections/rules/takeover_record.h"
#include "../common/bench_util.h"
#include "../common/collections_window.h"
#include "db/db.h"
#include "regional/regional.h"
#include "site/site.h"
#include "spreadsheet/spreadsheet_view.h"
#include "support/testdb.h"
#include "session/u_dmCon.h"
#include "collections/u_fImportIncasariSameday.h"
#include "ui/boxes.h"
#include "ui/handler.h"
#include "ui/file_dialogs.h"
#include "xlsx/workbook.h"

namespace {

using bench::Clock;
using bench::run;
using bench::secondsSince;
using bench::shellQuote;

// The parts of the report the floor inflates: its worksheet and shared texts.
constexpr const char* kReportParts = "xl/worksheets/sheet2.xml xl/sharedStrings.xml";

// The columns of the log that COPY fills.
constexpr const char* kLogColumns =
    "data_log, awb, nume_destinatar, judet_destinatar, oras_destinatar, adresa_destinatar, adresa_ridicare, "
    "referinta_client, suma_ramburs, data_awb, data_colectare_ramburs, numar_colete_livrate, nume_fisier, "
    "err_ins_vek";

struct Options {
    std::string workbook;
    std::string xlsxUpload;
    std::string fill;
    long collections = 1000000;
    int repeat = 3;
};

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::runtime_error(a + " needs a value");
            return argv[++i];
        };
        if (a == "--workbook") o.workbook = value();
        else if (a == "--xlsx-upload") o.xlsxUpload = value();
        else if (a == "--fill") o.fill = value();
        else if (a == "--collections") o.collections = std::stol(value());
        else if (a == "--repeat") o.repeat = std::stoi(value());
        else throw std::runtime_error("unknown option " + a);
    }
    if (o.workbook.empty() || o.xlsxUpload.empty() || o.fill.empty())
        throw std::runtime_error("usage: bench_takeover --workbook FILE --xlsx-upload TOOL --fill SCRIPT "
                                 "[--collections N] [--repeat R]");
    return o;
}

// The report's collections out of the log again, so that every run inserts
// them afresh into a log of the same size.
void removeReport(testdb::Connection& su) {
    su.exec("delete from log_sameday_incasari where awb like '1EMGLN%'");
    su.exec("vacuum analyze log_sameday_incasari");
}

long long reportRows(testdb::Connection& su) {
    return std::stoll(*su.scalar("select count(*) from log_sameday_incasari where awb like '1EMGLN%'"));
}

// The server's time of one statement run by psql as the superuser over the
// socket, read from psql's \timing.
double serverSeconds(const std::string& database, const std::string& sql) {
    const testdb::Env& env = testdb::env();
    const std::string command = "PGHOST=" + shellQuote(env.socket) + " PGPORT=" + std::to_string(env.port) +
                                " PGUSER=postgres psql -X -q -v ON_ERROR_STOP=1 -d " + database +
                                " -c '\\timing on' -c " + shellQuote(sql) + " 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> out(popen(command.c_str(), "r"), pclose);
    if (!out) throw std::runtime_error("cannot run psql");
    std::string text;
    char buffer[4096];
    while (const size_t n = std::fread(buffer, 1, sizeof buffer, out.get())) text.append(buffer, n);
    const size_t at = text.rfind("Time: ");
    if (at == std::string::npos) throw std::runtime_error("psql said: " + text);
    return std::stod(text.substr(at + 6)) / 1000.0;
}

}  // namespace

// One long main on purpose: the runs, then the figures, in the order the header tells.
int main(int argc, char** argv) {
    try {
        const Options opt = parse(argc, argv);
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);

        const testdb::Env& env = testdb::env();
        std::printf("bench_takeover: filling a company database with %ld collections...\n", opt.collections);
        std::fflush(stdout);
        testdb::CompanyDatabase company("bench_takeover");
        run(shellQuote(opt.fill) + " " + company.name() + " " + std::to_string(opt.collections));
        testdb::Connection su = company.superuser();
        su.exec("vacuum analyze");
        const long long logged = std::stoll(*su.scalar("select count(*) from log_sameday_incasari"));

        // The window, as the program has it after a login.
        bench::CollectionsWindow loggedIn(company.name());
        TfImportIncasariSameday& window = loggedIn.window;
        std::vector<ui::MessageBox>& boxes = loggedIn.boxes;
        const QString chosen = QString::fromStdString(opt.workbook);
        ui::setOpenFileChooser([&](QWidget*) -> std::optional<QString> { return chosen; });
        window.show();
        window.ButtonCautaClick();
        const std::string start = window.dsLogSamedayIncasari.paramByName("pDataIncep").asText();

        QTemporaryDir tmp;
        const std::string uploadFile = tmp.filePath(QStringLiteral("upload.json")).toStdString();
        const std::string script = tmp.filePath(QStringLiteral("log_ins.sql")).toStdString();
        {
            std::ofstream s(script);
            s << "\\set t `cat " << uploadFile << "`\n"
              << "select * from o_sameday_log_ins(:'t');\n";
        }
        const std::string psql = "PGPASSWORD=" + shellQuote(site::databasePassword()) +
                                 " PGSSLMODE=require psql -X -q -A -t -v ON_ERROR_STOP=1 -h " + env.host +
                                 " -p " + std::to_string(env.port) + " -U " + site::databaseUser() + " -d " +
                                 company.name() + " -f " + shellQuote(script) + " >/dev/null";

        // For comparison with the refresh: psql fetching the log query from the
        // same start date.
        const std::string logScript = tmp.filePath(QStringLiteral("log.sql")).toStdString();
        {
            std::string sql = window.dsLogSamedayIncasari.sql();
            const std::string param = ":pDataIncep";
            sql.replace(sql.find(param), param.size(), "'" + start + "'::date");
            std::ofstream s(logScript);
            s << sql << "\n";
        }
        const std::string psqlLog = "PGPASSWORD=" + shellQuote(site::databasePassword()) +
                                    " PGSSLMODE=require psql -X -q -A -t -v ON_ERROR_STOP=1 -h " + env.host +
                                    " -p " + std::to_string(env.port) + " -U " + site::databaseUser() + " -d " +
                                    company.name() + " -f " + shellQuote(logScript) + " >/dev/null";

        // The rows the window records, converted, for COPY; written by the
        // server, so into a folder it may write to.
        QTemporaryDir copyDir;
        QFile::setPermissions(copyDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                  QFileDevice::WriteOther | QFileDevice::ExeOther);
        const std::string copyFile = copyDir.filePath(QStringLiteral("rows.copy")).toStdString();
        const std::string unzip =
            "unzip -p " + shellQuote(opt.workbook) + " " + kReportParts + " > /dev/null";

        const std::string loadBefore = bench::machineLoad();
        double bestWindow = 1e99, bestTool = 1e99, bestPsql = 1e99, bestRefresh = 1e99, bestPsqlLog = 1e99;
        double bestUnzip = 1e99, bestCopy = 1e99;
        long long windowRows = 0, peerRows = 0, copiedRows = 0;
        size_t refreshed = 0;
        for (int r = 0; r < opt.repeat; ++r) {
            // The window.
            removeReport(su);
            boxes.clear();
            const auto t0 = Clock::now();
            ui::guarded([&] { window.ButtonAlegeFisierClick(); });
            const double w = secondsSince(t0);
            if (boxes.size() != 1 || boxes[0].kind == ui::MessageBox::Kind::Error)
                throw std::runtime_error("the take-over did not succeed: " +
                                         (boxes.empty() ? std::string("no box") : boxes.back().text.toStdString()));
            windowRows = reportRows(su);
            refreshed = window.dsLogSamedayIncasari.recordCount();
            bestWindow = std::min(bestWindow, w);
            // The refresh alone, on the log as the take-over left it.
            const auto t1 = Clock::now();
            window.dsLogSamedayIncasari.refresh();
            bestRefresh = std::min(bestRefresh, secondsSince(t1));
            bestPsqlLog = std::min(bestPsqlLog, run(psqlLog));

            // The floor: unzip, and COPY of what the window recorded.
            bestUnzip = std::min(bestUnzip, run(unzip));
            if (r == 0)
                su.exec(std::string("copy (select ") + kLogColumns +
                        " from log_sameday_incasari where awb like '1EMGLN%') to '" + copyFile + "'");
            removeReport(su);
            bestCopy = std::min(bestCopy, serverSeconds(company.name(), std::string("copy log_sameday_incasari (") +
                                                                            kLogColumns + ") from '" + copyFile + "'"));
            copiedRows = reportRows(su);

            // The peers.
            removeReport(su);
            bestTool = std::min(bestTool, run(shellQuote(opt.xlsxUpload) + " " + shellQuote(opt.workbook) + " > " +
                                              shellQuote(uploadFile)));
            bestPsql = std::min(bestPsql, run(psql));
            peerRows = reportRows(su);
        }

        // The window's steps one by one, in this process.
        removeReport(su);
        auto t = Clock::now();
        auto book = xlsx::Workbook::load(opt.workbook);
        const double load = secondsSince(t);
        spreadsheet::SpreadsheetView view;
        t = Clock::now();
        view.setWorkbook(std::move(book));
        view.setActiveSheet(report::courierSheetIndex);
        const double show = secondsSince(t);
        t = Clock::now();
        const std::string upload =
            report::collectionsUpload(*view.activeSheetPtr(), opt.workbook, regional::current());
        const double text = secondsSince(t);
        std::ifstream toolOut(uploadFile, std::ios::binary);
        const std::string toolText((std::istreambuf_iterator<char>(toolOut)), std::istreambuf_iterator<char>());
        // The call as the take-over makes it: planned generically, on a held session.
        double call = 0;
        {
            db::Connection::Use held(window.o_sameday_log_ins.connection());
            db::StoredFunction generic("set", window.o_sameday_log_ins.connection(),
                                       "SET plan_cache_mode = force_generic_plan");
            generic.execute();
            t = Clock::now();
            window.o_sameday_log_ins.paramByName(collections::LogInsCall::report.name).setText(upload);
            window.o_sameday_log_ins.execute();
            call = secondsSince(t);
            db::StoredFunction reset("reset", window.o_sameday_log_ins.connection(),
                                     collections::kRestorePlansStatement);
            reset.execute();
        }

        const double peers = bestTool + bestPsql;
        const double floor = bestUnzip + bestCopy + bestPsqlLog;
        const double ratio = bestWindow / floor;
        std::printf("\nTake-over of %s: %lld collections, upload %.1f MB%s\n", opt.workbook.c_str(), windowRows,
                    static_cast<double>(upload.size()) / 1048576.0,
                    upload == toolText ? ", the same text as xlsx-upload's" : ", DIFFERENT from xlsx-upload's");
        std::printf("into a log of %lld collections; search from %s (the proposed date), %zu rows after the "
                    "refresh; best of %d runs\n\n",
                    logged, start.c_str(), refreshed, opt.repeat);
        std::printf("  %-56s %8s\n", "", "wall s");
        std::printf("  %-56s %8.3f\n", "window: ButtonAlegeFisierClick, whole", bestWindow);
        std::printf("  %-56s %8.3f\n", "floor: unzip -p of the worksheet and shared strings", bestUnzip);
        std::printf("  %-56s %8.3f\n", "floor: COPY of the report's rows, converted (server)", bestCopy);
        std::printf("  %-56s %8.3f\n", "floor: psql reading the log from the same date", bestPsqlLog);
        std::printf("  %-56s %8.3f\n", "floor: sum", floor);
        std::printf("  %-56s %8.2f  (target <= 1.50: %s)\n", "window / floor", ratio, ratio <= 1.5 ? "met" : "MISSED");
        std::printf("\n  For comparison, the same work by other programs:\n");
        std::printf("  %-56s %8.3f\n", "xlsx-upload FILE > upload.json", bestTool);
        std::printf("  %-56s %8.3f\n", "psql o_sameday_log_ins(upload.json)", bestPsql);
        std::printf("  %-56s %8.3f\n", "sum", peers);
        std::printf("  %-56s %8.2f\n", "window / sum", bestWindow / peers);
        std::printf("\n  The window's steps alone, in this process:\n");
        std::printf("  %-52s %8.3f\n", "load the workbook (xlsx::Workbook::load)", load);
        std::printf("  %-52s %8.3f\n", "show it, second sheet active (SpreadsheetView)", show);
        std::printf("  %-52s %8.3f\n", "header check + upload text (report library)", text);
        std::printf("  %-52s %8.3f\n", "o_sameday_log_ins (db::StoredFunction, generic plan)", call);
        std::printf("  %-52s %8.3f\n", "refresh of the log query (best)", bestRefresh);
        std::printf("  %-52s %8.3f\n", "  psql fetching the same statement (best)", bestPsqlLog);
        std::printf("\n  rows of the report in the log: window %lld, COPY %lld, psql %lld\n", windowRows, copiedRows,
                    peerRows);
        std::printf("  %s when the runs began, %s after them\n", loadBefore.c_str(), bench::machineLoad().c_str());
        window.close();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_takeover: %s\n", e.what());
        return 1;
    }
}
