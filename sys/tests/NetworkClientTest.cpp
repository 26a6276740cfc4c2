// The network client against servers of the test's own on the loopback address.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "sys/SysManager.h"
#include "sys/tests/LoopbackServer.h"
#include "testsupport/TestHome.h"

using looptest::LoopbackServer;
using looptest::Peer;

namespace {

// The exact text expected when a request finds no live connection.
const char* kLost = "服务器连接已断开。请重新连接服务器(F11)或重新登录。";

// What the service answers; the defaults are a well-behaved server.
struct Service {
    // The client takes 401 as an accepted login; a test sets 400 for a refusal.
    int loginReply = 401;
    // Travels in the length field of the 4000 reply with no payload behind it, so the client must
    // not read that many bytes.
    int linkStatus = 7;
    bool answerLinkCheck = true;
    bool closeAfterLogin = false;
    // Answers a request (3002, 3006, or the three 3000 messages at once); the default gives back the
    // first array doubled under code + 1.
    std::function<void(Peer&, int code, const std::vector<std::vector<unsigned char>>&)> reply =
        [](Peer& p, int code, const std::vector<std::vector<unsigned char>>& msgs) {
            // For example {1.5, 2.5, 3.5} sent under 3000 comes back as {3, 5, 7} under 3001.
            std::vector<float> v = looptest::Floats(msgs[0]);
            for (float& f : v) f *= 2;
            p.Send(code + 1, v);
        };

    // Guards the three lists below, which the server's worker threads fill while the test thread
    // may be reading.
    std::mutex mutex;
    std::vector<std::pair<int, int>> seen;  // code and payload length of every message received
    std::vector<std::string> names;
    std::vector<std::vector<unsigned char>> payloads;

    // The handler captures this Service, so the Service must outlive the server. Tests declare it
    // first; the server is then destroyed first and joins its workers.
    LoopbackServer::Handler Handler() {
        return [this](Peer& peer) {
            // Local to the connection, so the parts of requests on different connections never
            // mix.
            std::vector<std::vector<unsigned char>> data;
            std::int32_t code = 0;
            std::vector<unsigned char> payload;
            while (peer.Read(code, payload)) {
                {
                    std::lock_guard<std::mutex> hold(mutex);
                    // Recorded before any reply goes out, so a test that has its reply will find
                    // the request in the lists.
                    seen.emplace_back(code, int(payload.size()));
                    payloads.push_back(payload);
                }
                if (code == 8001) {
                    {
                        std::lock_guard<std::mutex> hold(mutex);
                        names.emplace_back(payload.begin(), payload.end());
                    }
                    peer.SendHeader(loginReply, 0);
                    // The client sees a successful login and then a dead connection, which it can
                    // notice only at its next use.
                    if (closeAfterLogin) return peer.Close();
                } else if (code == 4000) {
                    if (answerLinkCheck) peer.SendHeader(4000, linkStatus);
                } else if (code == 3000) {
                    data.push_back(payload);
                    // The three arrays of a request arrive as separate messages and get one reply
                    // after the third. Clearing the list lets the next request on this connection
                    // start afresh.
                    if (data.size() == 3) {
                        reply(peer, 3000, data);
                        data.clear();
                    }
                } else {
                    reply(peer, code, {payload});
                }
            }
        };
    }
    // Returns a copy taken under the lock, so the caller can examine it while workers go on
    // appending.
    std::vector<std::pair<int, int>> Seen() {
        std::lock_guard<std::mutex> hold(mutex);
        return seen;
    }
};

struct Notice {
    std::string title;
    UINT message;
    WPARAM w;
    LPARAM l;
};

class NetworkClient : public ::testing::Test {
protected:
    void SetUp() override {
        sm = CSysManager::GetInstance();
        // A short timeout, so the tests with stalling servers end quickly.
        sm->netTimeoutMs = 200;
        sm->SetUserName("bear");
        CSysManager::SetWindowNotifier([this](const char* t, UINT m, WPARAM w, LPARAM l) {
            notices.push_back(Notice{t, m, w, l});
        });
    }
    void TearDown() override {
        // The notifier captures this fixture, so it is removed before the fixture goes away.
        CSysManager::SetWindowNotifier(nullptr);
        sm->ClearSever();
        delete sm;
    }
    // The variant with a user name: it logs in, and a success puts the connection in sm->servers.
    bool Connect(LoopbackServer& s) { return sm->TryConnectServer(LoopbackServer::Loopback(), s.port(), sm->userName); }

    corvane::testing::ScopedHome home;
    platform::PromptRecorder prompts;
    CSysManager* sm = nullptr;
    std::vector<Notice> notices;
};

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

} // namespace

TEST_F(NetworkClient, LoginAcceptedIsAddedAndAnnouncedRefusedIsNot) {
    Service yes, no;
    no.loginReply = 400;
    LoopbackServer accepting(yes.Handler()), refusing(no.Handler());

    // A refused login leaves no trace: neither a list entry nor a window notice.
    EXPECT_FALSE(Connect(refusing));
    EXPECT_TRUE(sm->servers.empty());
    EXPECT_TRUE(notices.empty());

    ASSERT_TRUE(Connect(accepting));
    ASSERT_EQ(sm->servers.size(), 1u);
    EXPECT_EQ(sm->servers[0]->state, "CONNECTED");
    // The name goes out with its terminating zero.
    EXPECT_EQ(yes.names, std::vector<std::string>{std::string("bear\0", 5)});
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, "Zembrat");
    EXPECT_EQ(notices[0].message, 1124u);
    EXPECT_EQ(notices[0].w, 0u);
    EXPECT_EQ(notices[0].l, 0);

    // Without a user name nothing is attempted at all.
    EXPECT_FALSE(sm->TryConnectServer(LoopbackServer::Loopback(), accepting.port(), ""));
    // Still the one connection from the login above, so the call without a name never reached the
    // server.
    EXPECT_EQ(accepting.accepted(), 1);

    // The plain probe connects and lets go.
    EXPECT_TRUE(sm->TryConnectServer(LoopbackServer::Loopback(), accepting.port()));
    // The probe succeeded, yet the list holds just the logged-in connection.
    EXPECT_EQ(sm->servers.size(), 1u);
}

TEST_F(NetworkClient, NoConnectionShowsTheMessageOnlyWhenAsked) {
    float v[2] = {1, 2};
    EXPECT_FALSE(sm->CheckNWLinked(false));
    EXPECT_TRUE(prompts.Messages().empty());
    sm->netLinked = true;
    // With no servers, the request shows the message, resets netLinked and leaves the caller's
    // values alone.
    EXPECT_FALSE(sm->SendModelSizeData(v, 2));
    EXPECT_EQ(prompts.Messages(), std::vector<std::string>{kLost});
    EXPECT_FALSE(sm->netLinked);
    EXPECT_EQ(v[1], 2.0f);

    // Nothing listens: the connect fails at once and adds nothing.
    int port = 0;
    {
        // The server lives just for this block; its destructor closes the listening socket, so the
        // port then refuses connections.
        Service s;
        LoopbackServer gone(s.Handler());
        port = gone.port();
    }
    EXPECT_FALSE(sm->TryConnectServer(LoopbackServer::Loopback(), port, "bear"));
    EXPECT_FALSE(sm->TryConnectServer(0, port, "bear"));  // the unspecified address is no server
    EXPECT_TRUE(sm->servers.empty());
}

TEST_F(NetworkClient, ModelSizeReplyReplacesAtMostTheSentValues) {
    // Reply sizes in floats: exactly the sent 7 (28 bytes), more (40 bytes), fewer (8 bytes).
    for (int replyCount : {7, 10, 2}) {
        SCOPED_TRACE(replyCount);
        Service svc;
        svc.reply = [replyCount](Peer& p, int code, const std::vector<std::vector<unsigned char>>&) {
            std::vector<float> v;
            for (int i = 0; i < replyCount; ++i) v.push_back(100.0f + float(i));
            p.Send(code + 1, v);
        };
        LoopbackServer server(svc.Handler());
        ASSERT_TRUE(Connect(server));
        // Seven values are sent; the eighth is a guard that shows a write past them.
        float values[8] = {1, 2, 3, 4, 5, 6, 7, -1};
        ASSERT_TRUE(sm->SendModelSizeData(values, 7));
        // A reply of 10 floats fills all seven with 100 to 106; a reply of 2 gives 100 and 101 and
        // leaves 3 to 7 as they were.
        for (int i = 0; i < 7; ++i) EXPECT_EQ(values[i], i < replyCount ? 100.0f + float(i) : float(i + 1));
        EXPECT_EQ(values[7], -1.0f);  // never beyond the sent ones
        const auto seen = svc.Seen();
        ASSERT_EQ(seen.size(), 3u);  // login, link check, request
        EXPECT_EQ(seen[1], std::make_pair(4000, 0));
        EXPECT_EQ(seen[2], std::make_pair(3002, 28));
        // The surplus was read, so the stream is still in step.
        EXPECT_TRUE(sm->CheckNWLinked(true));
        EXPECT_EQ(sm->servers[0]->state, "CONNECTED");
        // Empties the list so that servers[0] is the new server in the next round.
        sm->ClearSever();
    }
    EXPECT_TRUE(prompts.Messages().empty());
}

TEST_F(NetworkClient, DataAndNormRequestsAndForeignReplyCodes) {
    Service svc;
    LoopbackServer server(svc.Handler());
    ASSERT_TRUE(Connect(server));

    float a[3] = {1.5f, 2.5f, 3.5f};
    int b[2] = {7, -9};
    float c[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    // The second and third arrays are input only; the reply overwrites the first.
    ASSERT_TRUE(sm->SendData(a, 3, b, 2, c, 4));
    EXPECT_EQ(std::vector<float>(a, a + 3), (std::vector<float>{3.0f, 5.0f, 7.0f}));
    {
        const auto seen = svc.Seen();
        // Login, link check and three messages of 3, 2 and 4 four-byte elements, hence 12, 8 and
        // 16 bytes.
        ASSERT_EQ(seen.size(), 5u);
        EXPECT_EQ(seen[2], std::make_pair(3000, 12));
        EXPECT_EQ(seen[3], std::make_pair(3000, 8));
        EXPECT_EQ(seen[4], std::make_pair(3000, 16));
        // Taken after Seen() has returned, because Seen() locks the same non-recursive mutex.
        std::lock_guard<std::mutex> hold(svc.mutex);
        std::int32_t ints[2];
        // Index 3 is the second array, after the login, the link check and the first array.
        // Integers travel as raw 32-bit values, not converted to floats.
        std::memcpy(ints, svc.payloads[3].data(), 8);
        EXPECT_EQ(ints[0], 7);
        EXPECT_EQ(ints[1], -9);
        EXPECT_EQ(looptest::Floats(svc.payloads[4]), std::vector<float>(c, c + 4));
    }

    qorb::cvector<float> normals;
    for (float f : {0.5f, -1.0f, 2.0f}) normals.push_back(f);
    ASSERT_TRUE(sm->SendNormData(normals, 2));  // only the first two travel and come back
    EXPECT_EQ(normals[0], 1.0f);
    EXPECT_EQ(normals[1], -2.0f);
    EXPECT_EQ(normals[2], 2.0f);
    EXPECT_EQ(svc.Seen().back(), std::make_pair(3006, 8));
    // The count is checked against the vector's size, 3, and the request is refused.
    EXPECT_FALSE(sm->SendNormData(normals, 4));  // more than the vector holds

    // Any other reply code ends the request successfully and changes nothing.
    svc.reply = [](Peer& p, int, const std::vector<std::vector<unsigned char>>&) { p.SendHeader(555, 0); };
    float sizes[2] = {4, 5};
    EXPECT_TRUE(sm->SendModelSizeData(sizes, 2));
    EXPECT_EQ(sizes[0], 4.0f);
    EXPECT_TRUE(sm->SendData(a, 3, b, 2, c, 4));
    // Still the 3.0 from the first reply, since code 555 brings no values.
    EXPECT_EQ(a[0], 3.0f);
    EXPECT_FALSE(sm->SendModelSizeData(sizes, -1));
    // Refused counts are reported by the return value alone, without a prompt.
    EXPECT_TRUE(prompts.Messages().empty());
}

TEST_F(NetworkClient, ClosedPeerIsMarkedAndTheNextOneIsUsed) {
    Service first, second;
    first.closeAfterLogin = true;
    // Differs from the default 7, so the CheckLink result below must come from this server.
    second.linkStatus = 12;
    LoopbackServer one(first.Handler()), two(second.Handler());
    ASSERT_TRUE(Connect(one));
    ASSERT_TRUE(Connect(two));
    ASSERT_EQ(sm->servers.size(), 2u);

    float v[2] = {1, 2};
    // The search meets the closed connection first, marks it and goes on to the second server,
    // which doubles the values to {2, 4}.
    ASSERT_TRUE(sm->SendModelSizeData(v, 2));
    EXPECT_EQ(v[1], 4.0f);
    EXPECT_EQ(sm->servers[0]->state, "DISCONNECTED");
    EXPECT_FALSE(sm->servers[0]->IsOpen());
    EXPECT_EQ(sm->servers[1]->state, "CONNECTED");
    EXPECT_EQ(second.Seen().back(), std::make_pair(3002, 8));
    EXPECT_EQ(sm->servers.size(), 2u);  // the closed one stays in the list, skipped
    EXPECT_EQ(sm->servers[1]->CheckLink(), 12);

    // A link check never waits for a connection that a request holds: busy counts as live.
    {
        std::lock_guard<std::mutex> hold(sm->servers[1]->lock);
        // With the lock taken the call returns 10000 rather than the server's 12, and sends
        // nothing to it.
        EXPECT_EQ(sm->servers[1]->CheckLink(), 10000);
    }
}

TEST_F(NetworkClient, MisbehavingServersFailCleanlyWithinTheTimeout) {
    using Reply = std::function<void(Peer&, int, const std::vector<std::vector<unsigned char>>&)>;
    // Builds a reply that is a bare header, for lengths the client must reject without waiting for
    // a payload.
    const auto header = [](int code, int len) {
        return Reply([code, len](Peer& p, int, const std::vector<std::vector<unsigned char>>&) { p.SendHeader(code, len); });
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        Reply reply;
        // By default the link check works, so the failure comes from the reply itself, after a
        // connection was chosen, and no message is expected.
        bool answerLinkCheck = true;
        bool messageShown = false;
    } cases[] = {
        {"stalls", [](Peer&, int, const std::vector<std::vector<unsigned char>>&) {}},
        {"closes before the reply", [](Peer& p, int, const std::vector<std::vector<unsigned char>>&) { p.Close(); }},
        {"closes inside the payload",
         [](Peer& p, int code, const std::vector<std::vector<unsigned char>>&) {
             // Announces three floats but delivers one, so the client holds part of a valid answer
             // when the connection ends.
             p.SendHeader(code + 1, 12);
             const float one = 9.0f;
             p.SendRaw(&one, 4);
             p.Close();
         }},
        {"stalls inside the payload",
         [](Peer& p, int code, const std::vector<std::vector<unsigned char>>&) {
             p.SendHeader(code + 1, 12);
             const float one = 9.0f;
             p.SendRaw(&one, 4);
         }},
        {"negative length", header(3003, -4)},
        {"huge length", header(3003, std::numeric_limits<std::int32_t>::max())},
        {"not a number", [nan](Peer& p, int code, const std::vector<std::vector<unsigned char>>&) { p.Send(code + 1, {8.0f, nan, 8.0f}); }},
        {"infinite", [inf](Peer& p, int code, const std::vector<std::vector<unsigned char>>&) { p.Send(code + 1, {8.0f, 8.0f, -inf}); }},
        {"link check stalls", nullptr, false, true},
        // Its surplus in pieces, each just inside the timeout: one deadline holds for the whole reply.
        {"trickles the surplus",
         [](Peer& p, int code, const std::vector<std::vector<unsigned char>>&) {
             // The first 12 bytes are a complete answer for three values; the rest is surplus to
             // be read and dropped.
             p.SendHeader(code + 1, 12 + 100 * 1024);
             const float v[3] = {4, 5, 6};
             p.SendRaw(v, sizeof v);
             const std::vector<unsigned char> piece(1024, 0);
             for (int i = 0; i < 100; ++i) {
                 // The 100 pieces would take 12 seconds in all, while each gap of 120 ms stays
                 // below the 200 ms timeout. A limit that restarted with each read would never
                 // expire.
                 std::this_thread::sleep_for(std::chrono::milliseconds(120));
                 // Calls send directly to see its result: once the client has closed, the loop
                 // ends, and the server's destructor need not wait for the remaining pieces.
                 if (::send(p.fd(), piece.data(), piece.size(), MSG_NOSIGNAL) < 0) return;
             }
         }},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.Clear();
        Service svc;
        // A null reply keeps the doubling default, so in that case the unanswered link check is
        // the sole fault.
        if (c.reply) svc.reply = c.reply;
        svc.answerLinkCheck = c.answerLinkCheck;
        LoopbackServer server(svc.Handler());
        ASSERT_TRUE(Connect(server));
        float values[3] = {1, 2, 3};
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(sm->SendModelSizeData(values, 3));
        EXPECT_LT(Seconds(start), 1.5);  // 200 ms deadlines, with room for a slow machine
        // Nothing is copied unless the whole reply is good: even a valid leading 8 or 9 must not
        // reach the caller.
        EXPECT_EQ(std::vector<float>(values, values + 3), (std::vector<float>{1, 2, 3}));
        // Only a failed link check leaves the request without any connection to use, and that is
        // what brings up the message.
        EXPECT_EQ(prompts.Messages().size(), c.messageShown ? 1u : 0u);
        // The stream is out of step, so the connection is closed and the next search skips it.
        EXPECT_EQ(sm->servers[0]->state, "DISCONNECTED");
        EXPECT_FALSE(sm->CheckNWLinked(false));
        // Drops the closed entry, so the next case's connection is servers[0] again.
        sm->ClearSever();
    }
}

TEST_F(NetworkClient, RelinkUsesTheLoginRecordAndDropsOldConnections) {
    Service svc;
    LoopbackServer server(svc.Handler());
    ASSERT_TRUE(Connect(server));
    // Old connections are dropped before the address list is looked at, so failing here still
    // empties the list and leaves netLinked false.
    EXPECT_FALSE(sm->RelinkSv());  // no address list: the old connection is gone, nothing made
    EXPECT_TRUE(sm->servers.empty());
    EXPECT_FALSE(sm->netLinked);

    // Tab, spaces and newline all separate addresses. The two invalid entries are skipped, and the
    // repeated address is not merged, so two connections result.
    CSysManager::LoginRecord record{"127.0.0.1\tnot-an-address  127.0.0.1\n999.1.1.1"};
    sm->loginRecord = &record;
    sm->servicePort = server.port();
    ASSERT_TRUE(sm->RelinkSv());
    EXPECT_EQ(sm->servers.size(), 2u);
    EXPECT_TRUE(sm->netLinked);
    // One login at the start plus two from the relink.
    EXPECT_EQ(server.accepted(), 3);

    sm->SetUserName("");
    // The empty user name is noticed before anything is dropped or contacted, unlike the missing
    // address list above.
    EXPECT_FALSE(sm->RelinkSv());
    EXPECT_EQ(server.accepted(), 3);
    EXPECT_TRUE(sm->netLinked);  // left as it was
    // sm holds a plain pointer to the local record, so it is reset before the record goes out of
    // scope.
    sm->loginRecord = nullptr;

    sm->SetUserName("bear");
    EXPECT_TRUE(sm->ConnectSever("127.0.0.1"));
    // Given just an address, the call takes the port from servicePort and stores it in serverPort.
    EXPECT_EQ(sm->serverPort, server.port());
    EXPECT_FALSE(sm->ConnectSever("localhost"));  // an address, never a name to look up
}

TEST_F(NetworkClient, ListFileIsReadLineByLineWithBounds) {
    Service svc;
    LoopbackServer server(svc.Handler());
    const std::string list = platform::PathJoin(platform::ConfigDir(), "listip.txt");
    EXPECT_FALSE(sm->ConnectMultiServer());  // no list file

    {
        std::ofstream out(list, std::ios::binary);
        // The line ends in CRLF and an empty one follows: the CR must not spoil the port, and the
        // empty line must not cause an attempt.
        out << "127.0.0.1 " << server.port() << "\r\n\n";
    }
    ASSERT_TRUE(sm->ConnectMultiServer());
    EXPECT_EQ(server.accepted(), 1);  // one line, one attempt
    // Connecting from the list file leaves this flag alone, whereas RelinkSv sets it.
    EXPECT_FALSE(sm->netLinked);

    {
        std::ofstream out(list, std::ios::binary);
        // Of these four lines just the last is usable; the text after its port is ignored. A bad
        // line is skipped and does not end the reading.
        out << "127.0.0.1\n"                                  // no port
            << std::string(40, '1') << " " << server.port() << "\n"  // an address text too long
            << "127.0.0.1 70000\n"                            // no such port
            << "127.0.0.1 " << server.port() << " extra\n";
    }
    sm->ClearSever();
    ASSERT_TRUE(sm->ConnectMultiServer());
    // One connection from the first file and one from the second, so the three bad lines never
    // reached the server.
    EXPECT_EQ(server.accepted(), 2);
    EXPECT_EQ(sm->servers.size(), 1u);
}
