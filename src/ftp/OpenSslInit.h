#pragma once
// The engine starts OpenSSL without its configuration file before its first
// use of it: left to itself, OpenSSL reads a file named by OPENSSL_CONF or found
// in its compiled-in folder, and such a file can load any library into the
// program. Once started this way, later calls that would read it do nothing.

namespace zev::ftp {

// Whether OpenSSL started (or had started before).
bool InitOpenSsl();

} // namespace zev::ftp
