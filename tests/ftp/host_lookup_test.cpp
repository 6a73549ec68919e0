// Host-name lookups that never answer. Loopback has no such name server, so the
// system's getaddrinfo is stood in for here: one reserved name blocks until the
// test lets it go; every other name goes to the real one.

#include "FakeFtpServer.h"
#include "FtpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <netdb.h>
#include <thread>

using namespace zev::ftp;
using namespace zev::test;

namespace {

constexpr const char* kSilentHost = "sem-resposta.zev.invalid";

struct SilentResolver {
    std::mutex lock;
    std::condition_variable changed;
    bool asked = false;
    bool released = false;
};

SilentResolver& Silent() {
    static SilentResolver resolver;
    return resolver;
}

using GetAddrInfo = int (*)(const char*, const char*, const addrinfo*, addrinfo**);

} // namespace

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints,
                           addrinfo** result) {
    static const auto real = reinterpret_cast<GetAddrInfo>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    if (node != nullptr && std::strcmp(node, kSilentHost) == 0) {
        SilentResolver& silent = Silent();
        std::unique_lock<std::mutex> guard(silent.lock);
        silent.asked = true;
        silent.changed.notify_all();
        // Bounded, so that a faulty client cannot hang the run.
        silent.changed.wait_for(guard, std::chrono::seconds(60), [&] { return silent.released; });
        // The late answer says the name is unknown: a client that still took it
        // would fail its next connect.
        return EAI_NONAME;
    }
    return real(node, service, hints, result);
}

namespace {

// Cancel ends the wait for an answer that never comes; when the answer comes
// after all, it reaches nothing: the same client connects and works as before.
TEST(HostLookup, CancelAbandonsALookupThatNeverAnswers) {
    FakeFtpServer server([](FakeSession& s, int) {
        s.Login();
        s.Until("PWD");
        s.Reply("257 \"/\"");
        s.Until("QUIT");
        s.Reply("221 bye");
    });
    FtpClient client;
    client.Settings().host = kSilentHost;
    client.Settings().port = server.port();
    client.Settings().connectTimeoutSeconds = 0; // only Cancel can end it
    client.Settings().idleTimeoutSeconds = 0;
    std::thread canceller([&] {
        SilentResolver& silent = Silent();
        std::unique_lock<std::mutex> guard(silent.lock);
        silent.changed.wait_for(guard, std::chrono::seconds(60), [&] { return silent.asked; });
        client.Cancel();
    });
    FtpError failure(FtpError::Kind::Protocol, "none");
    try {
        client.Connect();
        ADD_FAILURE() << "connected without an answer";
    } catch (const FtpError& e) {
        failure = e;
    }
    canceller.join();
    EXPECT_EQ(failure.kind(), FtpError::Kind::Cancelled) << failure.what();
    EXPECT_FALSE(client.Connected());

    {
        std::lock_guard<std::mutex> guard(Silent().lock);
        Silent().released = true;
    }
    Silent().changed.notify_all();
    client.Settings().host = "127.0.0.1";
    client.Connect();
    EXPECT_EQ(client.RetrieveCurrentDir(), "/");
    client.Disconnect();
}

} // namespace
