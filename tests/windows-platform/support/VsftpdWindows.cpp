// vsftpd needs a local Linux account and root rights for its sessions, which a
// Windows test program cannot arrange: on Windows the vsftpd tests skip.

#include "Vsftpd.h"

#include <stdexcept>

namespace zev::test {

std::string Vsftpd::Unavailable(const std::string&) {
    return "vsftpd is started only by the Linux build of the tests";
}

std::unique_ptr<TempDir> Vsftpd::MakeRoot() {
    return std::make_unique<TempDir>("zev-vsftpd-root");
}

void Vsftpd::GiveToAccount(const std::filesystem::path&, const std::string&) {}

std::string Vsftpd::CompanyUser(const std::string& company) {
    return "zev" + company;
}

std::string Vsftpd::Log() const {
    return {};
}

Vsftpd::Vsftpd(const std::filesystem::path&, VsftpdOptions) {
    throw std::runtime_error(Unavailable());
}

Vsftpd::~Vsftpd() = default;

} // namespace zev::test
