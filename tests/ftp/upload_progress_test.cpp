// The progress of an upload on a slow line follows what the line has carried,
// not what was handed to the socket: the bar and the rate must not sit at the
// end while megabytes still wait in the machine's buffers.

#include "FtpClient.h"
#include "TempDir.h"
#include "TestLink.h"
#include "TestServers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace zev::ftp;
using namespace zev::test;

namespace {

std::string RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xff);
    return bytes;
}

struct Report {
    std::int64_t counted;
    std::int64_t delivered; // by the link to the server, at the time of the report
};

// 4 MiB at 16 Mbit/s: about two seconds on the line. Each report of the
// upload is set against the bytes the link had delivered to the server by
// then; what may lie between them is the link's own socket buffer and queue
// and our bounded send buffer, a few hundred KiB, not the megabytes a send
// buffer left to itself grows to.
TEST(UploadProgress, FollowsWhatTheSlowLineCarried) {
    constexpr std::int64_t kSize = 4 << 20;
    constexpr std::int64_t kAllowedAhead = 1 << 20;
    TempDir root{"zev-progress-root"};
    TempDir local{"zev-progress-local"};
    local.WriteFile("envio.bin", RandomBytes(kSize, 7));
    TestLink link({.mbitPerSecond = 16});
    PyFtpServer server(root.path(), link.Behind(PyFtpOptions{}));
    link.ForwardTo(server.port());

    FtpClient client;
    client.Settings().host = TestLink::host();
    client.Settings().port = link.port();
    client.Settings().user = PyFtpServer::DefaultUser();
    client.Settings().password = PyFtpServer::DefaultPassword();
    client.Connect();
    link.ResetCounts();

    std::vector<Report> reports;
    client.OnWork = [&](WorkMode mode, std::int64_t bytes) {
        if (mode == WorkMode::Write)
            reports.push_back({bytes, link.Counts().dataBytesUp});
    };
    client.Put((local.path() / "envio.bin").string(), "envio.bin", false);

    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().counted, kSize);
    std::int64_t previous = 0;
    std::int64_t mostAhead = 0;
    for (const Report& r : reports) {
        EXPECT_GE(r.counted, previous) << "the count went back";
        previous = r.counted;
        mostAhead = std::max(mostAhead, r.counted - r.delivered);
    }
    EXPECT_LE(mostAhead, kAllowedAhead) << reports.size() << " reports";
    std::printf("most ahead of the server: %lld KiB in %zu reports\n",
                static_cast<long long>(mostAhead >> 10), reports.size());
}

} // namespace
