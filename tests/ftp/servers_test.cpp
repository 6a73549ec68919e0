// The test servers themselves: they start, greet, and go away with their processes.

#include "TestServers.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace zev::test;

TEST(TestServers, PyFtpdlibGreets) {
    TempDir root;
    PyFtpServer server(root.path());
    EXPECT_NE(server.port(), 0);
    EXPECT_EQ(ReadGreeting(server.port()).substr(0, 4), "220 ");
}

TEST(TestServers, PyFtpdlibAcceptsFaultChangesWhileRunning) {
    TempDir root;
    PyFtpServer server(root.path(), {.noMlsd = true, .deny = {"SIZE"}});
    server.Allow("SIZE");
    server.DieOn("LIST");
    server.DieAfterBytes(10);
    server.ListDots(true);
    EXPECT_EQ(ReadGreeting(server.port()).substr(0, 3), "220");
}

TEST(TestServers, PyFtpdlibStopsWithItsObject) {
    std::uint16_t port = 0;
    {
        TempDir root;
        PyFtpServer server(root.path());
        port = server.port();
        ASSERT_FALSE(ReadGreeting(port).empty());
    }
    EXPECT_EQ(ReadGreeting(port, 1000), "");
}

TEST(TestServers, VsftpdGreets) {
    if (!Vsftpd::Available()) {
        GTEST_SKIP() << Vsftpd::Unavailable();
    }
    auto root = Vsftpd::MakeRoot();
    Vsftpd server(root->path());
    EXPECT_NE(server.port(), 0);
    EXPECT_EQ(ReadGreeting(server.port()).substr(0, 4), "220 ");
}

TEST(TestServers, VsftpdStopsWithItsObject) {
    if (!Vsftpd::Available()) {
        GTEST_SKIP() << Vsftpd::Unavailable();
    }
    auto root = Vsftpd::MakeRoot();
    std::uint16_t port = 0;
    {
        Vsftpd server(root->path());
        port = server.port();
        ASSERT_FALSE(ReadGreeting(port).empty());
    }
    EXPECT_EQ(ReadGreeting(port, 1000), "");
}
