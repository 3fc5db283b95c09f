// Preloaded into a program under test: notes the address of every stream
// connection it opens in the file $KELVAMORAN_CONNECT_LOG, one a line
// ("tcp 127.0.0.1 5433", "unix /path"). A TCP connection to any address but
// $KELVAMORAN_CONNECT_ALLOW ("127.0.0.1 5433"), or to a PostgreSQL server's
// local socket, is refused without leaving the process, and noted with " refused".
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>

namespace {

// The address as a log line without its end ("tcp 127.0.0.1 5433"); empty when
// it is neither TCP nor a local socket.
void describe(const sockaddr* address, char* line, std::size_t size)
{
    line[0] = '\0';
    char host[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(address);
        inet_ntop(AF_INET, &in->sin_addr, host, sizeof host);
        std::snprintf(line, size, "tcp %s %u", host, ntohs(in->sin_port));
    } else if (address->sa_family == AF_INET6) {
        const auto* in = reinterpret_cast<const sockaddr_in6*>(address);
        inet_ntop(AF_INET6, &in->sin6_addr, host, sizeof host);
        std::snprintf(line, size, "tcp %s %u", host, ntohs(in->sin6_port));
    } else if (address->sa_family == AF_UNIX) {
        const auto* un = reinterpret_cast<const sockaddr_un*>(address);
        // An abstract socket's name starts with a zero byte.
        std::snprintf(line, size, "unix %s",
                      un->sun_path[0] != '\0' ? un->sun_path : un->sun_path + 1);
    }
}

bool isStream(int socket)
{
    int type = 0;
    socklen_t length = sizeof type;
    return getsockopt(socket, SOL_SOCKET, SO_TYPE, &type, &length) == 0 && type == SOCK_STREAM;
}

void note(const char* line, bool refused)
{
    const char* path = std::getenv("KELVAMORAN_CONNECT_LOG");
    if (path == nullptr) {
        return;
    }
    if (FILE* log = std::fopen(path, "a")) {
        std::fprintf(log, "%s%s\n", line, refused ? " refused" : "");
        std::fclose(log);
    }
}

} // namespace

extern "C" int connect(int socket, const sockaddr* address, socklen_t length)
{
    using Connect = int (*)(int, const sockaddr*, socklen_t);
    static const auto real = reinterpret_cast<Connect>(dlsym(RTLD_NEXT, "connect"));
    if (address != nullptr && isStream(socket)) {
        char line[256];
        describe(address, line, sizeof line);
        const char* allowed = std::getenv("KELVAMORAN_CONNECT_ALLOW");
        // A PostgreSQL server's local socket is never the one allowed.
        const bool refused =
            allowed != nullptr &&
            ((std::strncmp(line, "tcp ", 4) == 0 && std::strcmp(line + 4, allowed) != 0) ||
             std::strstr(line, ".s.PGSQL.") != nullptr);
        if (line[0] != '\0') {
            note(line, refused);
        }
        if (refused) {
            errno = ECONNREFUSED;
            return -1;
        }
    }
    return real(socket, address, length);
}
