#pragma once
// What the user reads when an FTP call fails: a sentence in Portuguese for the
// kind of failure, then the server's own reply where there is one. The engine's
// own texts stay in English for the logs and the tests.

#include <QString>

#include <exception>

namespace zev {

QString TextoErroFtp(const std::exception& erro);

} // namespace zev
