// socketReadable with WSAPoll: on Windows PQsocket is a SOCKET handle cast to
// int. Replaces socket_posix.cpp in a Windows build.
#include "db/internal/db_internal.h"

#include <winsock2.h>

namespace db::detail {

bool socketReadable(int fd) {
    if (fd < 0) return false;
    WSAPOLLFD p{};
    p.fd = static_cast<SOCKET>(fd);
    p.events = POLLRDNORM;
    return ::WSAPoll(&p, 1, 0) > 0;
}

}  // namespace db::detail
