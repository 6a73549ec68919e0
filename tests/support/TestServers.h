#pragma once
// Real FTP servers on 127.0.0.1 for the tests: a scriptable pyftpdlib server,
// vsftpd and proftpd, each in its own process group that its destructor kills and reaps.

#include "ChildProcess.h"
#include "Proftpd.h"
#include "PyFtpServer.h"
#include "TempDir.h"
#include "Vsftpd.h"

#include <cstdint>
#include <string>

namespace zev::test {

// A TCP port on 127.0.0.1 that was free a moment ago (bind to port 0, read, close).
std::uint16_t FreeTcpPort();

// Connects to 127.0.0.1:port and reads the first reply line (e.g. "220 ..."), with
// a time limit; empty when nothing came. Smoke checks only: no FTP client needed.
std::string ReadGreeting(std::uint16_t port, int timeoutMs = 10000);
std::string ReadGreeting(const std::string& host, std::uint16_t port, int timeoutMs = 10000);

} // namespace zev::test
