#pragma once
// Fields that show and return in upper case whatever is typed or pasted, by the
// system's upper-casing (accented letters included).

class QLineEdit;

namespace zev {

void LigaMaiusculas(QLineEdit* campo);

} // namespace zev
