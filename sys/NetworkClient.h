#pragma once
// One TCP connection to a remote computation server. Messages in both directions are an 8-byte header
// of two little-endian int32 (code, payload length in bytes) and the payload; values in payloads are
// little-endian 32-bit floats or integers. Every transfer moves pieces of at most 1024 bytes.
//
// The link is plain TCP without encryption or authentication beyond the user name: the service
// speaks nothing else. Since the calls run on the user-interface thread, every transfer has a
// deadline, and a reply never makes us allocate more than we sent.
#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <mutex>

#include "platform/CString.h"
#include "qorb/cvector.h"

namespace netmsg {
constexpr int kLogin = 8001;
constexpr int kLoginAccepted = 401;
constexpr int kData = 3000;
constexpr int kDataReply = 3001;
constexpr int kModelSize = 3002;
constexpr int kModelSizeReply = 3003;
constexpr int kNorm = 3006;
constexpr int kNormReply = 3007;
constexpr int kLinkCheck = 4000;
// Link check results: busy counts as live, dead does not.
constexpr int kLinkBusy = 10000;
constexpr int kLinkDead = 20000;
constexpr int kServicePort = 8888;
constexpr int kPiece = 1024;
// Bytes a data reply may carry beyond the values it replaces; they are read and dropped.
constexpr int kMaxReplySurplus = 1 << 20;
// Default deadline of one message (header or payload), in milliseconds.
constexpr int kDefaultTimeoutMs = 5000;
} // namespace netmsg

class server {
public:
    // Takes over a connected socket.
    server(int socket, const sockaddr_in& peerAddress, int timeoutMs);
    ~server();
    server(const server&) = delete;
    server& operator=(const server&) = delete;

    // Move len bytes in pieces of at most 1024; the bytes moved, or the failing piece's result
    // (0 for a closed peer, -1 for an error or a missed deadline).
    int SendBlock(int socket, const void* buffer, int len);
    int RecvBlock(int socket, void* buffer, int len);

    // The 8001 exchange: true when the server answered 401.
    bool SendUserName(const char* name);
    // 3000 three times (a, b, c); a 3001 reply replaces the first values of a.
    bool RequestData(float* a, int na, const int* b, int nb, const float* c, int nc);
    // 3006; a 3007 reply replaces the first values of v.
    bool RequestNorm(qorb::cvector<float>& v, int count);
    // 3002; a 3003 reply replaces the first sent values.
    bool RequestModelSize(float* values, int count);
    // 4000: the reply's length field, netmsg::kLinkBusy while a request holds the lock, or
    // netmsg::kLinkDead (and the connection closed) when the check failed.
    int CheckLink();
    // State "DISCONNECTED", socket closed.
    void Disconnect();
    bool IsOpen() const { return sock >= 0; }

    std::mutex lock;  // held for a whole request
    int sock = -1;
    sockaddr_in peer{};
    CString state;
    std::uint64_t bytesReceived = 0;
    std::uint64_t bytesSent = 0;
    int timeoutMs = netmsg::kDefaultTimeoutMs;

private:
    bool SendMessage(int code, const void* payload, int len);
    bool RecvHeader(int& code, int& len);
    // RecvBlock against a deadline the caller holds for a longer transfer.
    int RecvUntil(int socket, void* buffer, int len, std::chrono::steady_clock::time_point deadline);
    // Reads a data reply of len bytes: at most `count` floats kept (all finite, else false),
    // the rest dropped. Writes `out` only on success.
    bool RecvFloats(int len, float* out, int count);
    // A short or failed transfer leaves the stream out of step: the connection is closed.
    bool Fail();
};
