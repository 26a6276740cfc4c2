// The computation server's replies: whatever a peer sends back to a login, a data, norm or model
// size request, or a link check. The peer's bytes wait on the other end of a socket pair.
#include "fuzz/FuzzSupport.h"
#include "sys/NetworkClient.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

static std::string Reply(int code, const std::vector<float>& values) {
    std::string out(8, '\0');
    std::int32_t h[2] = {code, std::int32_t(values.size() * 4)};
    std::memcpy(out.data(), h, 8);
    out.append(reinterpret_cast<const char*>(values.data()), values.size() * 4);
    return out;
}

static void Seeds(corvane::fuzz::Seeds& out) {
    out.add("login", std::string(1, '\0') + Reply(401, {}));
    out.add("data", std::string(1, '\1') + Reply(3001, {2, 4, 6}));
    out.add("norm", std::string(1, '\2') + Reply(3007, {1, 0, 0}));
    out.add("size", std::string(1, '\3') + Reply(3003, {10, 20, 30, 40, 50}));
    out.add("link", std::string(1, '\4') + Reply(4000, {}));
    out.add("foreign", std::string(1, '\3') + Reply(77, {1}));
}
CORVANE_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 60000) return 0;  // the pair's buffer holds the whole reply
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return 0;
    if (size > 1) (void)::send(fds[1], data + 1, size - 1, MSG_NOSIGNAL);
    ::shutdown(fds[1], SHUT_WR);  // the reply ends where the input ends
    sockaddr_in peer{};
    {
        server s(fds[0], peer, 20);
        float a[3] = {1, 2, 3};
        int b[2] = {4, 5};
        qorb::cvector<float> v;
        for (float f : {1.0f, 2.0f, 3.0f}) v.push_back(f);
        switch (data[0] % 5) {
            case 0: s.SendUserName("bear"); break;
            case 1: s.RequestData(a, 3, b, 2, a, 3); break;
            case 2: s.RequestNorm(v, 3); break;
            case 3: s.RequestModelSize(a, 3); break;
            default: s.CheckLink(); break;
        }
    }
    ::close(fds[1]);
    return 0;
}
