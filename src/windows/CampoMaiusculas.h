#pragma once
// Fields that show and return in upper case whatever is typed or pasted, by the
// system's upper-casing (accented letters included).

class QLineEdit;

namespace zev {

// Which characters such a field keeps of what is typed or pasted.
enum class CaracteresCampo {
    Todos,
    // Only those the Windows ANSI code page holds: the text is stored in it.
    CodigoAnsi,
};

void LigaMaiusculas(QLineEdit* campo, CaracteresCampo aceitos = CaracteresCampo::Todos);

} // namespace zev
