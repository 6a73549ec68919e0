#pragma once
// The windows' texts as the rules take them. The rules work on UTF-8
// std::string; the names a window sends to the server, compares with a listing
// or shows in a field are cut and upper-cased here, in one way for all.

#include <QString>

namespace zev {

// A name as it is sent to the server and as the lists show it: a..z upper-cased
// (other letters stay as they are), without leading or trailing spaces.
QString MaiusculoAparado(const QString& texto);

// Without leading or trailing spaces, the letters as typed.
QString Aparado(const QString& texto);

// Nothing but spaces, or nothing at all.
bool EmBranco(const QString& texto);

} // namespace zev
