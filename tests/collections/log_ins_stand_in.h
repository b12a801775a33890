// Stand-ins for the logging function in the collections tests: the real
// o_sameday_log_ins is renamed o_sameday_log_ins_real in the test's database
// and a stand-in takes its name. Each stand-in declares the real one's result
// row, as create or replace keeps a function's result type.
#pragma once

#include <string>
#include <string_view>

namespace coltest {

// create or replace function o_sameday_log_ins(pjsonincasramburs text) with
// that result, run as its owner, the plpgsql body given.
inline std::string logInsStandIn(std::string_view body) {
    return "create or replace function o_sameday_log_ins(pjsonincasramburs text) "
           "returns table (randuri integer, noi integer, actualizate integer, neschimbate integer, "
           "pastrate_postate integer, cu_nota integer, suma_ramburs numeric, preluat_anterior_la timestamp, "
           "preluat_anterior_de text, tipuri_nota text) "
           "language plpgsql volatile security definer set search_path = pg_catalog, public, pg_temp "
           "as $$ " + std::string(body) + " $$";
}

}  // namespace coltest
