// socketReadable with poll(2). A Windows build compiles socket_windows.cpp.
#include "db/internal/db_internal.h"

#include <poll.h>

namespace db::detail {

bool socketReadable(int fd) {
    if (fd < 0) return false;
    pollfd p{};
    p.fd = fd;
    p.events = POLLIN;
    return ::poll(&p, 1, 0) > 0;
}

}  // namespace db::detail
