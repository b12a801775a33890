// The company database's functions that the take-over, the posting and the
// take-back call: each one's statement as designed and its parameters, by
// name and kind. One place for the window, the rules, the tests and the
// benchmarks, as log_statement.h is for the log query. Plain C++.
#pragma once

#include "db/db.h"

#include <array>

namespace collections {

struct CallParam {
    const char* name;   // as the statement writes it (looked up without regard to case)
    db::ParamKind kind;
};

// o_sameday_log_ins: the take-over's one call, the whole report as one JSON
// text (report/collections_upload.h).
struct LogInsCall {
    static constexpr const char* name = "o_sameday_log_ins";
    static constexpr const char* statement = "SELECT * FROM o_sameday_log_ins(:pjsonincasramburs)";
    static constexpr CallParam report{"pjsonincasramburs", db::ParamKind::Text};
    static constexpr std::array params{report};
};

// o_generare_incasare_awb_sameday: the receipt of one collection, made by the
// user, from the log's AWB and AWB date.
struct PostingCall {
    static constexpr const char* name = "o_generare_incasare_awb_sameday";
    static constexpr const char* statement =
        "SELECT * FROM o_generare_incasare_awb_sameday(:pemitent, :pawb, :pdataawb)";
    static constexpr CallParam user{"pemitent", db::ParamKind::Text};
    static constexpr CallParam awb{"pawb", db::ParamKind::Text};
    static constexpr CallParam awbDate{"pdataawb", db::ParamKind::Date};
    static constexpr std::array params{user, awb, awbDate};
};

// o_sameday_preluare_anulare: takes one take-over back (takeback.h), by the
// record's id, as the user.
struct TakeBackCall {
    static constexpr const char* name = "o_sameday_preluare_anulare";
    static constexpr const char* statement = "SELECT * FROM o_sameday_preluare_anulare(:pid, :pemitent)";
    static constexpr CallParam id{"pid", db::ParamKind::Text};
    static constexpr CallParam user{"pemitent", db::ParamKind::Text};
    static constexpr std::array params{id, user};
};

// The call's stored function on a connection, named after the function, its
// parameters' kinds declared.
template <class Call>
class CallFunction : public db::StoredFunction {
public:
    explicit CallFunction(db::Connection& connection) : db::StoredFunction(Call::name, connection, Call::statement) {
        for (const CallParam& p : Call::params) params().setKind(p.name, p.kind);
    }
};
using LogInsFunction = CallFunction<LogInsCall>;
using PostingFunction = CallFunction<PostingCall>;
using TakeBackFunction = CallFunction<TakeBackCall>;

}  // namespace collections
