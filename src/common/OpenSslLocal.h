#pragma once
// OpenSSL started without its configuration file. Left to itself, OpenSSL reads
// a file named by OPENSSL_CONF or found in its compiled-in folder the first
// time it is used, and such a file can load any DLL into the program; a
// program that starts it here first never reads one, whatever the machine holds.

namespace zev {

// Call before any other use of OpenSSL; later calls do nothing. Throws
// std::runtime_error when OpenSSL cannot start.
void IniciaOpenSsl();

} // namespace zev
