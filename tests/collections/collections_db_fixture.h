// What every collections test stands on, with or without widgets: a company
// database cloned from the reference template with a superuser connection,
// conVek of the program's account pointed at it, the regional settings of a
// Romanian workstation, and the rows the tests put in the log and the
// documents. window_fixture.h adds the window, rules_fixture.h the queries
// the window declares.
#pragma once

#include <QtTest>

#include <optional>
#include <string>
#include <string_view>

#include "db/db.h"
#include "regional/regional.h"
#include "support/qtest_std_string.h"
#include "support/testdb.h"
#include "support/vek_connection.h"

namespace coltest {

// Day, month and four-digit year with full stops; a decimal comma, full stops
// between thousands.
inline regional::Settings romanianSettings() {
    regional::Settings s;
    s.decimalSeparator = ",";
    s.digitGroupSeparator = ".";
    s.shortDateFormat = "%d.%m.%Y";
    s.longTimeFormat = "%H:%M:%S";
    return s;
}

// romanianSettings() in force for its lifetime.
class RomanianRegional {
public:
    RomanianRegional() { regional::setOverride(romanianSettings()); }
    ~RomanianRegional() { regional::setOverride(std::nullopt); }
    RomanianRegional(const RomanianRegional&) = delete;
    RomanianRegional& operator=(const RomanianRegional&) = delete;
};

// conVek of the program's account to a test database.
inline void pointAt(db::Connection& c, const std::string& database) {
    testvek::pointAt(c, database, db::SslMode::Require);
}

// A company database of its own and the superuser's connection to it.
struct CompanyDb {
    explicit CompanyDb(std::string_view prefix) : company(prefix), su(company.superuser()) {}

    // The first column of the first row as a number; -1 when NULL.
    long long scalarInt(const std::string& sql) {
        const testdb::Value v = su.scalar(sql);
        return v ? std::stoll(*v) : -1;
    }

    testdb::CompanyDatabase company;
    testdb::Connection su;
};

// What a take-over records, as text: the log and the record of take-overs;
// withIdentity: the next number of the record's identity too (what a try
// must leave as it found).
inline std::string recordedState(testdb::Connection& su, bool withIdentity = true) {
    return su
        .scalar(std::string("select concat_ws(E'\\n', (select string_agg(l::text, E'\\n' order by l::text) "
                            "from log_sameday_incasari l), (select string_agg(p::text, E'\\n' order by p.id) "
                            "from log_sameday_preluari p)") +
                (withIdentity ? ", (select last_value || ' ' || is_called from log_sameday_preluari_id_seq)" : "") +
                ")")
        .value_or("");
}

// One collection in the log, as o_sameday_log_ins would have left it.
struct LogRow {
    std::string awb;
    std::string dataAwb;   // yyyy-mm-dd
    std::string judet = "Cluj";
    double suma = 1;
    std::string numeDestinatar = "Ana Pop";
};

inline void insertLog(testdb::Connection& su, const LogRow& r) {
    su.exec("insert into log_sameday_incasari (data_log, awb, nume_destinatar, judet_destinatar, "
            "oras_destinatar, adresa_destinatar, adresa_ridicare, referinta_client, suma_ramburs, data_awb, "
            "data_colectare_ramburs, numar_colete_livrate, nume_fisier) "
            "values ('2024-03-20 07:08:09', $1, $2, $3, 'Oras', 'Adresa', 'Depozit', 'REF', $4::numeric, "
            "$5::date, $5::date + 1, '1', 'raport.xlsx')",
            {r.awb, r.numeDestinatar, r.judet, std::to_string(r.suma), r.dataAwb});
}

// A document (receipt "Ch_INC" or invoice "Fact_CL").
inline void insertDoc(testdb::Connection& su, const std::string& date, const std::string& type,
                      const std::string& number, double value = 0, const std::string& partner = "Partener") {
    su.exec("insert into doc (data_doc, tip_doc, nr_doc, val_mon, moneda, partener) "
            "values ($1::date, $2, $3, $4::numeric, 'RON', $5)",
            {date, type, number, std::to_string(value), partner});
}

// An allocation of a receipt to an invoice; repartizare nullopt is NULL.
inline void insertAllocation(testdb::Connection& su, const std::string& receiptDate, const std::string& receipt,
                             const std::string& invoiceDate, const std::string& invoiceType,
                             const std::string& invoice, const std::optional<std::string>& repartizare) {
    // The whole receipt, as the ERP allocates it.
    su.exec("insert into doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, "
            "data_repartizare, suma) values ($1::date, 'Ch_INC', $2::varchar, $3::date, $4, $5, $6::date, "
            "coalesce((select val_mon from doc where data_doc = $1::date and tip_doc = 'Ch_INC' and nr_doc = $2), 0))",
            {receiptDate, receipt, invoiceDate, invoiceType, invoice, repartizare});
}

// For the posting tests: the user "ana" who posts, the order in which the
// receipts are made (test_posted), and a way to make the posting of one
// chosen AWB fail inside the database (its nr_doc in test_fail_on).
inline void recordPostings(testdb::Connection& su) {
    su.exec("insert into emitent (emitent, operator_parola) values ('ana', 'x');"
            "insert into aplicatie_mob_emitent (aplicatie_mob, emitent, rol) values ('wParvolen', 'ana', 'operator')");
    su.exec("create table test_posted (n serial primary key, nr_doc text);"
            "create table test_fail_on (nr_doc text);"
            "create function test_doc_posted() returns trigger language plpgsql security definer as $$ begin"
            "  if exists (select 1 from test_fail_on where nr_doc = new.nr_doc) then"
            "    raise exception 'Eroare de test la AWB %', new.nr_doc; end if;"
            "  insert into test_posted (nr_doc) values (new.nr_doc); return new; end $$;"
            "create trigger test_doc_posted before insert on doc for each row"
            "  when (new.tip_doc = 'Ch_INC') execute function test_doc_posted();");
}

// The AWBs posted so far, in the order their receipts were made.
inline QStringList postedOrder(testdb::Connection& su) {
    QStringList out;
    for (const auto& row : su.exec("select nr_doc from test_posted order by n")) out << QString::fromStdString(*row[0]);
    return out;
}

}  // namespace coltest
