// The client of the remote computation service: connections, the link check and the three requests.
#include "sys/NetworkClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/Resources.h"
#include "sys/SysManager.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kDisconnectedMessage = platform::TrNoop("服务器连接已断开。请重新连接服务器(F11)或重新登录。");
constexpr const char* kCompanionWindow = "Zembrat";
constexpr UINT kCompanionMessage = WM_USER + 100;
constexpr const char* kListFile = "listip.txt";
// A list file larger than this is not a list of addresses.
constexpr std::size_t kMaxListFileBytes = 1 << 20;
constexpr std::size_t kMaxAddressChars = 19;

CSysManager::WindowNotifier& Notifier() {
    static CSysManager::WindowNotifier notifier;
    return notifier;
}

// Appending a connection takes one process-wide lock.
std::mutex& ListLock() {
    static std::mutex m;
    return m;
}

void PutInt32(unsigned char* p, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    p[0] = static_cast<unsigned char>(u);
    p[1] = static_cast<unsigned char>(u >> 8);
    p[2] = static_cast<unsigned char>(u >> 16);
    p[3] = static_cast<unsigned char>(u >> 24);
}

std::int32_t GetInt32(const unsigned char* p) {
    const std::uint32_t u = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                            std::uint32_t(p[3]) << 24;
    return static_cast<std::int32_t>(u);
}

void PutFloat(unsigned char* p, float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    PutInt32(p, static_cast<std::int32_t>(u));
}

float GetFloat(const unsigned char* p) {
    const auto u = static_cast<std::uint32_t>(GetInt32(p));
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// A count that fits a payload length; negative counts are refused.
bool PayloadBytes(int count, int& bytes) {
    if (count < 0 || count > std::numeric_limits<std::int32_t>::max() / 4) return false;
    bytes = count * 4;
    return true;
}

std::vector<unsigned char> EncodeFloats(const float* v, int count) {
    std::vector<unsigned char> out(std::size_t(count) * 4);
    for (int i = 0; i < count; ++i) PutFloat(&out[std::size_t(i) * 4], v[i]);
    return out;
}

std::vector<unsigned char> EncodeInts(const int* v, int count) {
    std::vector<unsigned char> out(std::size_t(count) * 4);
    for (int i = 0; i < count; ++i) PutInt32(&out[std::size_t(i) * 4], v[i]);
    return out;
}

// A deadline for moving len bytes: the timeout, plus one timeout per MiB so that large arrays on a
// working link still pass while a stalled peer is given up.
Clock::time_point Deadline(int timeoutMs, int len) {
    const long long ms = (long long)timeoutMs * (1 + len / (1 << 20));
    return Clock::now() + std::chrono::milliseconds(ms);
}

// Waits until the socket is ready for `events` or the deadline passed.
bool WaitFor(int sock, short events, Clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{sock, events, 0};
        const int r = ::poll(&p, 1, int(std::min<long long>(left, std::numeric_limits<int>::max())));
        if (r > 0) return true;
        if (r == 0) return false;
        if (errno != EINTR) return false;
    }
}

// A strict dotted IPv4 address in host order; no names are looked up.
bool ParseAddress(const std::string& text, std::uint32_t& address) {
    if (text.empty() || text.size() > kMaxAddressChars) return false;
    in_addr a{};
    if (::inet_pton(AF_INET, text.c_str(), &a) != 1) return false;
    address = ntohl(a.s_addr);
    return true;
}

// Opens a TCP connection within the deadline; -1 when it cannot be made.
int ConnectSocket(std::uint32_t address, int port, int timeoutMs, sockaddr_in& peer) {
    if (port < 1 || port > 65535) return -1;
    // The unspecified and the broadcast address are never a server.
    if (address == INADDR_ANY || address == INADDR_NONE) return -1;
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0) return -1;
    peer = sockaddr_in{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<std::uint16_t>(port));
    peer.sin_addr.s_addr = htonl(address);
    if (::connect(s, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        if (errno != EINPROGRESS || !WaitFor(s, POLLOUT, Clock::now() + std::chrono::milliseconds(timeoutMs))) {
            ::close(s);
            return -1;
        }
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
            ::close(s);
            return -1;
        }
    }
    // Headers and payloads go out as separate small pieces; do not let them wait for acknowledgements.
    const int on = 1;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return s;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// server

server::server(int socket, const sockaddr_in& peerAddress, int timeout)
    : sock(socket), peer(peerAddress), state("CONNECTED"), timeoutMs(timeout > 0 ? timeout : netmsg::kDefaultTimeoutMs) {}

server::~server() {
    if (sock >= 0) ::close(sock);
}

void server::Disconnect() {
    state = "DISCONNECTED";
    if (sock >= 0) ::close(sock);
    sock = -1;
}

bool server::Fail() {
    Disconnect();
    return false;
}

int server::SendBlock(int socket, const void* buffer, int len) {
    const auto* p = static_cast<const unsigned char*>(buffer);
    const auto deadline = Deadline(timeoutMs, len);
    int done = 0;
    while (done < len) {
        const int piece = std::min(netmsg::kPiece, len - done);
        const ssize_t n = ::send(socket, p + done, std::size_t(piece), MSG_NOSIGNAL);
        if (n > 0) {
            done += int(n);
            bytesSent += std::uint64_t(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            if (WaitFor(socket, POLLOUT, deadline)) continue;
            return -1;
        }
        return n < 0 ? -1 : 0;
    }
    return done;
}

int server::RecvBlock(int socket, void* buffer, int len) { return RecvUntil(socket, buffer, len, Deadline(timeoutMs, len)); }

int server::RecvUntil(int socket, void* buffer, int len, std::chrono::steady_clock::time_point deadline) {
    auto* p = static_cast<unsigned char*>(buffer);
    int done = 0;
    while (done < len) {
        const int piece = std::min(netmsg::kPiece, len - done);
        const ssize_t n = ::recv(socket, p + done, std::size_t(piece), 0);
        if (n > 0) {
            done += int(n);
            bytesReceived += std::uint64_t(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            if (WaitFor(socket, POLLIN, deadline)) continue;
            return -1;
        }
        return n < 0 ? -1 : 0;  // 0: the peer closed the connection
    }
    return done;
}

bool server::SendMessage(int code, const void* payload, int len) {
    if (sock < 0) return false;
    unsigned char header[8];
    PutInt32(header, code);
    PutInt32(header + 4, len);
    if (SendBlock(sock, header, 8) != 8) return false;
    return len == 0 || SendBlock(sock, payload, len) == len;
}

bool server::RecvHeader(int& code, int& len) {
    if (sock < 0) return false;
    unsigned char header[8];
    if (RecvBlock(sock, header, 8) != 8) return false;
    code = GetInt32(header);
    len = GetInt32(header + 4);
    return true;
}

bool server::RecvFloats(int len, float* out, int count) {
    int sentBytes = 0;
    if (!PayloadBytes(count, sentBytes)) return false;
    // The length is checked before anything is read or allocated.
    if (len < 0 || len - sentBytes > netmsg::kMaxReplySurplus) return false;
    const int keep = std::min(len / 4, count);
    // One deadline for the whole reply, values and surplus alike: a peer trickling its surplus
    // must not win a fresh timeout for every piece.
    const auto deadline = Deadline(timeoutMs, len);
    std::vector<unsigned char> bytes(std::size_t(keep) * 4);
    if (keep > 0 && RecvUntil(sock, bytes.data(), keep * 4, deadline) != keep * 4) return false;
    unsigned char scrap[netmsg::kPiece];
    for (int rest = len - keep * 4; rest > 0;) {
        const int piece = std::min(rest, netmsg::kPiece);
        if (RecvUntil(sock, scrap, piece, deadline) != piece) return false;
        rest -= piece;
    }
    std::vector<float> values(static_cast<std::size_t>(keep));
    for (int i = 0; i < keep; ++i) {
        values[std::size_t(i)] = GetFloat(&bytes[std::size_t(i) * 4]);
        if (!std::isfinite(values[std::size_t(i)])) return false;  // never into the model
    }
    std::copy(values.begin(), values.end(), out);
    return true;
}

bool server::SendUserName(const char* name) {
    const std::lock_guard<std::mutex> hold(lock);
    const std::string text = name ? name : "";
    if (text.size() >= std::size_t(std::numeric_limits<std::int32_t>::max())) return false;
    if (!SendMessage(netmsg::kLogin, text.c_str(), int(text.size()) + 1)) return Fail();
    int code = 0, len = 0;
    if (!RecvHeader(code, len)) return Fail();
    return code == netmsg::kLoginAccepted;
}

bool server::RequestData(float* a, int na, const int* b, int nb, const float* c, int nc) {
    int la = 0, lb = 0, lc = 0;
    if (!PayloadBytes(na, la) || !PayloadBytes(nb, lb) || !PayloadBytes(nc, lc)) return false;
    if ((na > 0 && !a) || (nb > 0 && !b) || (nc > 0 && !c)) return false;
    const std::lock_guard<std::mutex> hold(lock);
    const auto pa = EncodeFloats(a, na);
    const auto pb = EncodeInts(b, nb);
    const auto pc = EncodeFloats(c, nc);
    if (!SendMessage(netmsg::kData, pa.data(), la) || !SendMessage(netmsg::kData, pb.data(), lb) ||
        !SendMessage(netmsg::kData, pc.data(), lc))
        return Fail();
    int code = 0, len = 0;
    if (!RecvHeader(code, len)) return Fail();
    if (code != netmsg::kDataReply) return true;  // nothing to take over
    return RecvFloats(len, a, na) || Fail();
}

bool server::RequestNorm(qorb::cvector<float>& v, int count) {
    int bytes = 0;
    if (!PayloadBytes(count, bytes) || unsigned(count) > v.size()) return false;
    const std::lock_guard<std::mutex> hold(lock);
    const auto payload = EncodeFloats(v.begin(), count);
    if (!SendMessage(netmsg::kNorm, payload.data(), bytes)) return Fail();
    int code = 0, len = 0;
    if (!RecvHeader(code, len)) return Fail();
    if (code != netmsg::kNormReply) return true;
    return RecvFloats(len, v.begin(), count) || Fail();
}

bool server::RequestModelSize(float* values, int count) {
    int bytes = 0;
    if (!PayloadBytes(count, bytes) || (count > 0 && !values)) return false;
    const std::lock_guard<std::mutex> hold(lock);
    const auto payload = EncodeFloats(values, count);
    if (!SendMessage(netmsg::kModelSize, payload.data(), bytes)) return Fail();
    int code = 0, len = 0;
    if (!RecvHeader(code, len)) return Fail();
    if (code != netmsg::kModelSizeReply) return true;
    return RecvFloats(len, values, count) || Fail();
}

int server::CheckLink() {
    std::unique_lock<std::mutex> hold(lock, std::try_to_lock);
    if (!hold.owns_lock()) return netmsg::kLinkBusy;
    int code = 0, len = 0;
    if (SendMessage(netmsg::kLinkCheck, nullptr, 0) && RecvHeader(code, len)) return len;
    Disconnect();
    return netmsg::kLinkDead;
}

// ---------------------------------------------------------------------------------------------
// CSysManager

CSysManager::WindowNotifier CSysManager::SetWindowNotifier(WindowNotifier notifier) {
    WindowNotifier old = std::move(Notifier());
    Notifier() = std::move(notifier);
    return old;
}

bool CSysManager::TryConnectServer(std::uint32_t address, int port) {
    sockaddr_in peer{};
    const int s = ConnectSocket(address, port, netTimeoutMs, peer);
    if (s < 0) return false;
    ::close(s);
    return true;
}

bool CSysManager::TryConnectServer(std::uint32_t address, int port, CString name) {
    if (name.IsEmpty()) return false;  // no user name, no connection
    sockaddr_in peer{};
    const int s = ConnectSocket(address, port, netTimeoutMs, peer);
    if (s < 0) return false;
    auto connection = std::make_unique<server>(s, peer, netTimeoutMs);
    if (!SendUsernameToServer(connection.get(), name)) return false;
    {
        const std::lock_guard<std::mutex> hold(ListLock());
        servers.push_back(std::move(connection));
    }
    if (Notifier()) Notifier()(kCompanionWindow, kCompanionMessage, 0, 0);
    return true;
}

bool CSysManager::SendUsernameToServer(server* connection, const char* name) {
    return connection && connection->SendUserName(name);
}

bool CSysManager::RelinkSv() {
    for (auto& s : servers) s->Disconnect();
    servers.clear();
    if (!loginRecord || userName.IsEmpty()) return false;
    std::istringstream list(loginRecord->text.str());
    bool any = false;
    std::string token;
    while (list >> token) {
        std::uint32_t address = 0;
        if (!ParseAddress(token, address)) continue;  // not an address: nothing to connect to
        if (TryConnectServer(address, servicePort, userName)) any = true;
    }
    if (any) netLinked = true;
    return any;
}

bool CSysManager::ConnectSever(const CString& address) {
    serverPort = servicePort;
    std::uint32_t a = 0;
    if (!ParseAddress(address.str(), a)) return false;
    return TryConnectServer(a, serverPort, userName);
}

bool CSysManager::ConnectMultiServer() {
    // The list is the user's own configuration; the program's folder is searched after it.
    std::string path = platform::PathJoin(platform::ConfigDir(), kListFile);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        path = platform::FindDataPath(kListFile);
        if (path.empty()) return false;
        in.open(path, std::ios::binary);
        if (!in) return false;
    }
    std::string text;
    text.resize(kMaxListFileBytes + 1);
    in.read(text.data(), std::streamsize(text.size()));
    text.resize(std::size_t(in.gcount()));
    if (text.size() > kMaxListFileBytes) return false;

    struct Entry {
        std::uint32_t address;
        int port;
    };
    std::vector<Entry> entries;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string addressText;
        long port = 0;
        if (!(fields >> addressText >> port)) continue;  // a line without both
        std::uint32_t address = 0;
        if (!ParseAddress(addressText, address) || port < 1 || port > 65535) continue;
        entries.push_back(Entry{address, int(port)});
    }
    bool any = false;
    for (const Entry& e : entries)
        if (TryConnectServer(e.address, e.port, userName)) any = true;
    return any;
}

void CSysManager::ClearSever() { servers.clear(); }

server* CSysManager::FindLiveServer() {
    for (auto& s : servers)
        if (s->IsOpen() && s->CheckLink() < netmsg::kLinkDead) return s.get();
    return nullptr;
}

bool CSysManager::CheckNWLinked(bool showMessage) {
    if (FindLiveServer()) return true;
    return NoLiveServer(showMessage);
}

bool CSysManager::NoLiveServer(bool showMessage) {
    if (showMessage) AfxMessageBox(platform::Tr(kDisconnectedMessage));
    netLinked = false;
    return false;
}

bool CSysManager::SendData(float* a, int na, int* b, int nb, float* c, int nc) {
    server* s = FindLiveServer();
    if (!s) return NoLiveServer(true);
    return s->RequestData(a, na, b, nb, c, nc);
}

bool CSysManager::SendNormData(qorb::cvector<float>& v, int count) {
    server* s = FindLiveServer();
    if (!s) return NoLiveServer(true);
    return s->RequestNorm(v, count);
}

bool CSysManager::SendModelSizeData(float* values, int count) {
    server* s = FindLiveServer();
    if (!s) return NoLiveServer(true);
    return s->RequestModelSize(values, count);
}
