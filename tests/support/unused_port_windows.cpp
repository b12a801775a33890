// unusedPort with Winsock. Replaces unused_port_posix.cpp in a Windows build.
#include "support/unused_port.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace testdb {

namespace {

// WSAStartup and WSACleanup around the use.
struct Winsock {
    // Set only when WSAStartup succeeded, so WSACleanup runs only then.
    bool ok = false;
    Winsock() {
        WSADATA data{};
        // Asks for Winsock version 2.2.
        ok = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    ~Winsock() {
        if (ok) ::WSACleanup();
    }
    Winsock(const Winsock&) = delete;
    Winsock& operator=(const Winsock&) = delete;
};

}  // namespace

// Binds a loopback socket to port 0 so the system picks a free port, reads that port back with
// getsockname, then closes the socket. Any failure along the way gives 0.
int unusedPort() {
    const Winsock winsock;
    // Winsock must be started before socket is called; the guard's destructor cleans up on every
    // return.
    if (!winsock.ok) return 0;
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int len = sizeof addr;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::closesocket(s);
    return port;
}

}  // namespace testdb
