#pragma once
// A password field as the program shows one everywhere: a "*" for each
// character typed, whatever the style's own mask (a dot in most).

class QLineEdit;

namespace zev {

void MostraAsteriscos(QLineEdit* campo);

} // namespace zev
