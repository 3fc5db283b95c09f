#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace kvbench {

// A TCP relay between the program and the database server that counts round
// trips: each time the client speaks again after the server has answered is
// one more. Protocol-level, so it counts what crosses a site network whatever
// the driver does. One client connection at a time; POSIX only.
class RoundTripProxy
{
public:
    RoundTripProxy(std::string serverHost, int serverPort);
    ~RoundTripProxy();
    RoundTripProxy(const RoundTripProxy&) = delete;
    RoundTripProxy& operator=(const RoundTripProxy&) = delete;

    // The local port to connect to instead of the server's.
    int port() const { return m_port; }
    std::int64_t roundTrips() const { return m_roundTrips.load(); }

private:
    void run();
    void relay(int client);

    std::string m_serverHost;
    int m_serverPort;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<std::int64_t> m_roundTrips{0};
    std::thread m_thread;
};

} // namespace kvbench
