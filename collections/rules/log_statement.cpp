/*
 * Builds the log statement from its lines and keeps it for the life of the program.
 * logStatementWithStart writes an expression in place of the start-date parameter. logColumns
 * declares the fields in the order of the statement's select list, and logGridColumns sets out the
 * grid.
 */
#include "collections/rules/log_statement.h"

namespace collections {

const std::string& logStatement() {
    // A function-local static is built on the first call, with thread-safe initialization in C++11
    // and later, and every later call returns the same string.
    static const std::string sql = [] {
        // The left outer joins keep every log row, even one without a receipt. A receipt matches
        // on the AWB date, type 'Ch_INC' and the last 15 characters of the AWB. DISTINCT ON, with
        // data_repartizare desc and data_doc_com desc in the ORDER BY, keeps one allocation per
        // receipt, the latest. In PostgreSQL, ascending order puts NULL data_awb rows last. The
        // empty entries become blank lines in the text.
        static constexpr const char* lines[] = {
            "select log_sameday_incasari.*,",
            "",
            "       ch.data_doc as data_ch,",
            "       ch.tip_doc  as tip_ch,",
            "       ch.nr_doc   as nr_ch,",
            "       ch.val_mon  as val_mon_ch,",
            "       ch.moneda   as moneda_ch,",
            "       ch.partener,",
            "",
            "       doc_fin.data_doc_com as data_fact,",
            "       doc_fin.tip_doc_com  as tip_fact,",
            "       doc_fin.nr_doc_com   as nr_fact,",
            "",
            "       round(log_sameday_incasari.suma_ramburs::numeric, 2) as suma_ch_rotunjita,",
            "       chs.awb              as awb_ch,",
            "       chs.alocat           as alocat_ch",
            "",
            "from log_sameday_incasari left outer join doc as ch on log_sameday_incasari.data_awb = ch.data_doc",
            "                                                   and ch.tip_doc = 'Ch_INC'",
            "                                                   and right(log_sameday_incasari.awb, 15) = ch.nr_doc",
            "                          left outer join (",
            "                                           select distinct on (data_doc_fin,",
            "                                                               tip_doc_fin,",
            "                                                               nr_doc_fin",
            "                                                              )",
            "                                                  data_doc_fin,",
            "                                                  tip_doc_fin,",
            "                                                  nr_doc_fin,",
            "                                                  data_doc_com,",
            "                                                  tip_doc_com,",
            "                                                  nr_doc_com",
            "                                           from doc_fin",
            "                                           order by data_doc_fin,",
            "                                                    tip_doc_fin,",
            "                                                    nr_doc_fin,",
            "                                                    data_repartizare desc,",
            "                                                    data_doc_com desc,",
            "                                                    tip_doc_com,",
            "                                                    nr_doc_com desc",
            "                                          ) as doc_fin on ch.data_doc = doc_fin.data_doc_fin",
            "                                                      and ch.tip_doc  = doc_fin.tip_doc_fin",
            "                                                      and ch.nr_doc   = doc_fin.nr_doc_fin",
            "                          left outer join log_sameday_chitante as chs on ch.data_doc = chs.data_doc",
            "                                                                     and ch.nr_doc   = chs.nr_doc",
            "where log_sameday_incasari.data_awb between :pDataIncep and current_date",
            "   or log_sameday_incasari.data_awb is null",
            "order by data_awb,",
            "         awb",
            ";",
        };
        std::string text;
        // Lines are joined with '\n' between them and no newline after the last. The first line is
        // not empty, so each empty entry still becomes its own blank line.
        for (const char* line : lines) {
            if (!text.empty()) text += '\n';
            text += line;
        }
        return text;
    }();
    return sql;
}

std::string logStatementWithStart(std::string_view startExpression) {
    static constexpr std::string_view param = ":pDataIncep";
    std::string sql = logStatement();
    // Only the first occurrence is replaced, and the statement holds one. Passing "$1" gives
    // "between $1 and current_date".
    sql.replace(sql.find(param), param.size(), startExpression);
    return sql;
}

// The entries must follow the select list: the 14 fields of log_sameday_incasari.*, then the 9
// receipt and invoice fields, then the 3 state fields. The joined fields are set ro. The third
// value is 7, 15, 3 or 100 for the document type, number, currency and partner texts, and 0
// elsewhere.
std::vector<db::FieldDef> logColumns() {
    using db::FieldKind;
    constexpr bool req = true;
    constexpr bool ro = true;
    return {
        {"data_log", FieldKind::DateTime, 0, req, false},
        {"awb", FieldKind::Text, 0, false, false},
        {"nume_destinatar", FieldKind::Text, 0, false, false},
        {"judet_destinatar", FieldKind::Text, 0, false, false},
        {"oras_destinatar", FieldKind::Text, 0, false, false},
        {"adresa_destinatar", FieldKind::Text, 0, false, false},
        {"adresa_ridicare", FieldKind::Text, 0, false, false},
        {"referinta_client", FieldKind::Text, 0, false, false},
        {"suma_ramburs", FieldKind::Double, 0, false, false},
        {"data_awb", FieldKind::Date, 0, false, false},
        {"data_colectare_ramburs", FieldKind::Date, 0, false, false},
        {"numar_colete_livrate", FieldKind::Text, 0, false, false},
        {"nume_fisier", FieldKind::Text, 0, false, false},
        {"err_ins_vek", FieldKind::Text, 0, false, false},
        {"data_ch", FieldKind::Date, 0, req, ro},
        {"tip_ch", FieldKind::Text, 7, req, ro},
        {"nr_ch", FieldKind::Text, 15, req, ro},
        {"val_mon_ch", FieldKind::Double, 0, false, ro},
        {"moneda_ch", FieldKind::Text, 3, req, ro},
        {"partener", FieldKind::Text, 100, false, ro},
        {"data_fact", FieldKind::Date, 0, false, ro},
        {"tip_fact", FieldKind::Text, 7, false, ro},
        {"nr_fact", FieldKind::Text, 15, false, ro},
        // What the state of a collection needs beside the designed record.
        {"suma_ch_rotunjita", FieldKind::Double, 0, false, ro},
        {"awb_ch", FieldKind::LongText, 0, false, ro},
        {"alocat_ch", FieldKind::Double, 0, false, ro},
    };
}

// Lists 23 columns. suma_ch_rotunjita, awb_ch and alocat_ch are declared but not shown. Only
// data_log has a format and only data_awb and data_colectare_ramburs have captions.
const std::vector<LogGridColumn>& logGridColumns() {
    static const std::vector<LogGridColumn> columns = {
        {"data_awb", "dataAWB", 70, ""},
        {"awb", "", 110, ""},
        {"data_colectare_ramburs", "dataRamburs", 82, ""},
        {"nume_destinatar", "", 110, ""},
        {"referinta_client", "", 110, ""},
        {"suma_ramburs", "", 87, ""},
        {"err_ins_vek", "", 110, ""},
        {"data_ch", "", 70, ""},
        {"tip_ch", "", 50, ""},
        {"nr_ch", "", 100, ""},
        {"val_mon_ch", "", 74, ""},
        {"moneda_ch", "", 71, ""},
        {"partener", "", 219, ""},
        {"data_fact", "", 70, ""},
        {"tip_fact", "", 50, ""},
        {"nr_fact", "", 100, ""},
        {"judet_destinatar", "", 110, ""},
        {"oras_destinatar", "", 110, ""},
        {"adresa_destinatar", "", 110, ""},
        {"adresa_ridicare", "", 110, ""},
        {"numar_colete_livrate", "", 110, ""},
        {"nume_fisier", "", 86, ""},
        {"data_log", "", 110, "yyyy-mm-dd hh:nn:ss"},
    };
    // The vector is built on the first call, and every later call returns a reference to it.
    return columns;
}

}  // namespace collections
