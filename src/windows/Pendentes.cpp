// Temporary: weak stand-ins for handlers whose real definitions are still being
// written elsewhere, so the program links meanwhile. A real definition replaces
// its stand-in at link time; this file goes once they have all landed.

#include "UntPrincipal.h"

namespace zev {

__attribute__((weak)) void TFrmPrincipal::FormCreate() {}
__attribute__((weak)) void TFrmPrincipal::FormActivate() {}
__attribute__((weak)) void TFrmPrincipal::Termina() { FEncerrado = true; }

} // namespace zev
