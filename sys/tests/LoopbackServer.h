/*
 * Accepts TCP connections and gives each a worker thread that runs the handler on a Peer, which
 * reads and writes messages made of an 8-byte header (code, length) and a payload. The constructor
 * binds and listens before it starts the accepting thread, so clients can connect once it returns.
 * Workers share one handler, so state it captures needs its own locking. Accepted descriptors stay
 * open until the destructor has stopped the acceptor, woken the handlers and joined them.
 */
#pragma once
// A computation server of the tests' own on 127.0.0.1: it listens on an ephemeral port and runs a
// handler for every connection in a thread of its own.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace looptest {

// One accepted connection, seen from the server.
class Peer {
public:
    explicit Peer(int fd) : fd_(fd) {}
    int fd() const { return fd_; }

    // recv may deliver fewer bytes than asked for, so this loops until n have arrived. On a close
    // or an error it returns false and the buffer may be partly filled.
    bool ReadExact(void* buf, std::size_t n) {
        auto* p = static_cast<unsigned char*>(buf);
        while (n > 0) {
            const ssize_t r = ::recv(fd_, p, n, 0);
            if (r <= 0) return false;
            p += r;
            n -= std::size_t(r);
        }
        return true;
    }
    // The next message; false when the client closed the connection.
    bool Read(std::int32_t& code, std::vector<unsigned char>& payload) {
        std::int32_t h[2];
        if (!ReadExact(h, 8)) return false;
        code = h[0];
        // The range is checked before the cast, since a negative length would become a huge size;
        // the limit is 64 MiB. The code is already set when this fails.
        if (h[1] < 0 || h[1] > (64 << 20)) return false;
        payload.resize(std::size_t(h[1]));
        return payload.empty() || ReadExact(payload.data(), payload.size());
    }
    // Ends the connection as a peer that goes away does (the server closes the descriptor later).
    void Close() { ::shutdown(fd_, SHUT_RDWR); }
    // MSG_NOSIGNAL keeps a vanished client from raising SIGPIPE, which would end the whole test
    // process.
    void SendRaw(const void* data, std::size_t n) { (void)::send(fd_, data, n, MSG_NOSIGNAL); }
    // Sends the length as given, whether or not a payload follows, so tests can announce false
    // lengths or put a status there.
    void SendHeader(std::int32_t code, std::int32_t len) {
        const std::int32_t h[2] = {code, len};
        SendRaw(h, 8);
    }
    void Send(std::int32_t code, const std::vector<float>& values) {
        SendHeader(code, std::int32_t(values.size() * 4));
        if (!values.empty()) SendRaw(values.data(), values.size() * 4);
    }

private:
    int fd_;
};

inline std::vector<float> Floats(const std::vector<unsigned char>& payload) {
    // Bytes beyond the last whole float are ignored: 10 bytes give 2 floats.
    std::vector<float> v(payload.size() / 4);
    if (!v.empty()) std::memcpy(v.data(), payload.data(), v.size() * 4);
    return v;
}

class LoopbackServer {
public:
    using Handler = std::function<void(Peer&)>;

    explicit LoopbackServer(Handler handler) : handler_(std::move(handler)) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel pick a free port; getsockname reads the choice back below.
        a.sin_port = 0;
        if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 16) != 0)
            throw std::runtime_error("cannot listen on the loopback address");
        socklen_t len = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        acceptor_ = std::thread([this] { Accept(); });
    }
    ~LoopbackServer() {
        stop_ = true;
        // Once the acceptor is joined, fds_ and workers_ no longer grow, so the loops below reach
        // all of them.
        acceptor_.join();
        ::close(listen_);
        std::lock_guard<std::mutex> hold(mutex_);
        for (int fd : fds_) ::shutdown(fd, SHUT_RDWR);  // wakes handlers that wait for the client
        for (auto& t : workers_) t.join();
        for (int fd : fds_) ::close(fd);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    int accepted() const { return accepted_; }
    static std::uint32_t Loopback() { return INADDR_LOOPBACK; }

private:
    void Accept() {
        while (!stop_) {
            pollfd p{listen_, POLLIN, 0};
            // The 20 ms limit brings the loop back to stop_ even when nobody connects.
            if (::poll(&p, 1, 20) <= 0) continue;
            const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            // Counted before the worker starts, so a client that has received a reply is already
            // included in accepted().
            ++accepted_;
            std::lock_guard<std::mutex> hold(mutex_);
            fds_.push_back(fd);
            workers_.emplace_back([this, fd] {
                Peer peer(fd);
                handler_(peer);
            });
        }
    }

    Handler handler_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<std::thread> workers_;
    // Closed after the workers are joined, so a descriptor number cannot be reused while a handler
    // still holds it.
    std::vector<int> fds_;
};

} // namespace looptest
