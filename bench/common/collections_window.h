// The collections window as the program has it after a login, for the
// benchmarks that drive it: the data module's conVek at a company database
// of the SSL test cluster (the account and password are the data module's
// own), and the boxes the window shows recorded instead of shown.
#pragma once

#include <QString>

#include <string>
#include <vector>

#include "collections/u_fImportIncasariSameday.h"
#include "session/u_dmCon.h"
#include "support/box_recorder.h"
#include "support/testdb.h"
#include "ui/boxes.h"

namespace bench {

class CollectionsWindow {
public:
    // user: glUser, the user of the login ("" leaves it unset).
    explicit CollectionsWindow(const std::string& database, const QString& user = {})
        : window(loggedIn(dm, database, user)) {}
    CollectionsWindow(const CollectionsWindow&) = delete;
    CollectionsWindow& operator=(const CollectionsWindow&) = delete;

    TdmCon dm;
    TfImportIncasariSameday window;

private:
    testsupport::BoxRecorder recorder_;  // before boxes, which refers to it

public:
    std::vector<ui::MessageBox>& boxes = recorder_.boxes;

private:
    static TdmCon& loggedIn(TdmCon& dm, const std::string& database, const QString& user) {
        const testdb::Env& env = testdb::env();
        dm.conVek.setServer(env.host);
        dm.conVek.setPort(env.port);
        dm.conVek.setDatabase(database);
        if (!user.isEmpty()) dm.glUser = user;
        return dm;
    }
};

}  // namespace bench
