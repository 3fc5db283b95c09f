/*
 * Relays TCP traffic between one local client and a remote server while counting round trips. The
 * constructor binds a loopback listener to a free port and starts a background thread. That thread
 * accepts one client at a time and opens a fresh server connection for each. It copies bytes both
 * ways and adds one to an atomic counter each time the client speaks after the server has. The
 * destructor sets the stop flag and joins the thread, which notices the flag within its 100 ms
 * poll timeout.
 */
#include "round_trip_proxy.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace kvbench {

namespace {

// Resolves the host to IPv4 only and tries just the first address returned; it returns -1 when
// resolving or connecting fails.
int connectTo(const std::string& host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        return -1;
    }
    const int fd = ::socket(found->ai_family, found->ai_socktype, 0);
    if (fd >= 0 && ::connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
        ::close(fd);
        ::freeaddrinfo(found);
        return -1;
    }
    ::freeaddrinfo(found);
    // Disables Nagle's algorithm, so small protocol messages go out at once and are not held back,
    // which would add delay to the timings.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

// Copies whatever a single read returns, looping until all of it is written. It returns false at
// end of stream, on a read error, or when a write fails, and the caller then ends the relay.
bool pass(int from, int to)
{
    char buffer[65536];
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n <= 0) {
        return false;
    }
    for (ssize_t done = 0; done < n;) {
        const ssize_t written = ::write(to, buffer + done, static_cast<size_t>(n - done));
        if (written <= 0) {
            return false;
        }
        done += written;
    }
    return true;
}

} // namespace

RoundTripProxy::RoundTripProxy(std::string serverHost, int serverPort)
    : m_serverHost(std::move(serverHost)), m_serverPort(serverPort)
{
    // The port is left at zero, so bind lets the kernel choose a free port, and getsockname then
    // reads that port back into m_port.
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(m_listener, 4) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("the round-trip proxy cannot listen");
    }
    m_port = ntohs(address.sin_port);
    // The thread is started only after m_port is set and the listener works, so a failed
    // constructor never leaves a thread running.
    m_thread = std::thread([this] { run(); });
}

RoundTripProxy::~RoundTripProxy()
{
    m_stop = true;
    m_thread.join();
    ::close(m_listener);
}

void RoundTripProxy::run()
{
    while (!m_stop) {
        pollfd waiting{m_listener, POLLIN, 0};
        // The 100 ms timeout lets the loop check m_stop while no client is connecting.
        if (::poll(&waiting, 1, 100) <= 0) {
            continue;
        }
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client >= 0) {
            // relay blocks until its connection ends, so a second client waits in the listen
            // backlog of 4.
            relay(client);
            ::close(client);
        }
    }
}

void RoundTripProxy::relay(int client)
{
    // Each accepted client gets its own server connection; if that connection fails, run closes
    // the client.
    const int server = connectTo(m_serverHost, m_serverPort);
    if (server < 0) {
        return;
    }
    const int on = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    bool serverSpokeLast = true; // the first message starts the first round trip
    while (!m_stop) {
        pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(ends, 2, 100) <= 0) {
            continue;
        }
        // A hangup or error is also passed to pass, whose read then fails or returns 0 and ends
        // the relay.
        if (ends[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            if (serverSpokeLast) {
                // Only the first client message after a server reply counts. The sequence query,
                // reply, query, query, reply, query gives 3 round trips.
                ++m_roundTrips;
                serverSpokeLast = false;
            }
            if (!pass(client, server)) {
                break;
            }
        }
        if (ends[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            serverSpokeLast = true;
            if (!pass(server, client)) {
                break;
            }
        }
    }
    ::close(server);
}

} // namespace kvbench
