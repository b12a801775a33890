// A TCP port of 127.0.0.1 that nothing listens on: one just given out by the
// system and released. 0 when the system gave none.
#pragma once

namespace testdb {

int unusedPort();

}  // namespace testdb
