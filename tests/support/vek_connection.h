// The program's database account "vek" pointed at a database of the
// throwaway clusters, as the data module's connections reach a company.
// Header-only over the access layer: tests that include it link wpv_db and
// wpv_site.
#pragma once

#include <string>

#include "db/db.h"
#include "site/site.h"
#include "support/testdb.h"

namespace testvek {

// Server, port, database, the account's name and password, and the SSL mode.
inline void pointAt(db::Connection& c, const std::string& database, db::SslMode mode,
                    testdb::Cluster cluster = testdb::Cluster::Ssl) {
    const testdb::Env& e = testdb::env();
    c.setServer(e.host);
    c.setPort(e.portOf(cluster));
    c.setDatabase(database);
    c.setUsername(site::databaseUser());
    c.setPassword(site::databasePassword());
    c.setSslMode(mode);
}

}  // namespace testvek
