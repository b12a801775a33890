// The login: looks the company up in the central directory, points the
// company connection at the company's database, checks the user, the
// application and the user's right to it there, and yields the session
// values. Plain C++ over the db layer; the login window calls it, and any
// other front end can.
//
// The steps, in their order (the window remembers the boxes and sets
// glNumeFirma before it calls run()):
//   1. the directory connection requires SSL;
//   2. the lookup (dsVekMobil) with the company name as typed; no row:
//      "Companie inexistenta"; else its first row is used;
//   3. the company connection takes the row's ip, port (NULL: 0) and db_name,
//      SSL mode prefer;
//   4. dsEmitent with the user name as typed and the password value (below);
//      no row: "User, Password eronate";
//   5. dsAplicatieMob with the application title; no row:
//      "Aplicatia <title> nu este disponibila";
//   6. dsAplicatieMobEmitent with the user name and the title; no row:
//      "Aplicatia <title> nu este disponibila pentru user-ul <user>";
//   7. the user's session values (user, password as typed, database, role,
//      work point) are complete: run() hands them to its `checked` callback;
//   8. dsEu is re-read when open, else opened; its jas_ip and the protocol
//      that goes with it complete the session.
// Each query of steps 4 to 6 is closed before it is bound. Once the lookup is
// open, the login ends on every path by closing dsAplicatieMob, dsEmitent and
// dsVekMobil (those that are open); dsAplicatieMobEmitent and dsEu stay as
// they are.
#pragma once

#include "db/db.h"
#include "error/error.h"

#include <functional>
#include <string>
#include <string_view>

namespace session {

// A check of the login failed; what() is the message the user reads.
class LoginError : public wpv::Error {
public:
    using wpv::Error::Error;
};

// What the login works on: the data module's two connections and its four
// queries on the company database, and the login window's directory lookup.
struct LoginQueries {
    db::Connection& conVekMob;             // the central directory
    db::Connection& conVek;                // the company's database
    db::Query& dsVekMobil;                 // the directory lookup, on conVekMob
    db::Query& dsEmitent;                  // user and password
    db::Query& dsAplicatieMob;             // the application, active
    db::Query& dsAplicatieMobEmitent;      // the application granted to the user
    db::Query& dsEu;                       // the company's own record
};

// What the user typed, as typed (UTF-8; nothing trimmed or folded).
struct LoginEntry {
    std::string company;
    std::string user;
    std::string password;
};

// The session values of a successful login (UTF-8).
struct LoginSession {
    std::string user;         // the user name as typed
    std::string userPass;     // the password as typed, never its digest
    std::string dataBase;     // db_name of the directory row
    std::string userRol;      // aplicatie_mob_emitent.rol
    std::string euPL;         // emitent.eu_punct_lucru
    std::string jasIP;        // eu.jas_ip of the current row
    std::string jasProtocol;  // jasProtocol(jasIP)
};

// The directory lookup dsVekMobil on conVekMob, with its declared columns.
db::Query directoryLookup(db::Connection& conVekMob);

// The value sent as pP: the SHA-256 of the password's bytes in lower-case hex
// when pwHashType is exactly "HashSHA2" (case and spaces count), else the
// password as it is.
std::string passwordValue(std::string_view password, std::string_view pwHashType);

// "http" when the report server address holds "8080" anywhere, else "https".
std::string jasProtocol(std::string_view jasIP);

class Login {
public:
    // title: the application title, sent as pAplicatieMob and quoted in the
    // messages.
    Login(LoginQueries queries, std::string title);

    // Runs steps 1 to 8. `checked`, when given, receives the session values
    // of step 7 (jasIP and jasProtocol still empty) before dsEu is read, so
    // that a failure there leaves them delivered. Throws LoginError with the
    // messages above; errors of the database access (db::Error) travel as
    // they are. Whatever fails, the queries are left as the closing rule says.
    LoginSession run(const LoginEntry& entry, const std::function<void(const LoginSession&)>& checked = {});

private:
    struct DirectoryRow;
    void openLookup(const std::string& company);
    DirectoryRow directoryRow() const;
    void pointCompanyConnection(const DirectoryRow& row);
    void checkUser(const LoginEntry& entry, const DirectoryRow& row);
    void checkApplication();
    void checkGrant(const std::string& user);
    void readCompanyRecord(LoginSession& session);
    void closeLookupQueries() noexcept;

    LoginQueries q_;
    std::string title_;
};

}  // namespace session
