// unusedPort with BSD sockets. A Windows build compiles unused_port_windows.cpp.
#include "support/unused_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testdb {

// Binding to port 0 on loopback lets the system choose a free port, which getsockname then reads
// back. That port stays free only until something else binds it after the close.
int unusedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    // The socket is closed whenever it was opened, even if bind or getsockname failed.
    if (fd >= 0) ::close(fd);
    return port;
}

}  // namespace testdb
