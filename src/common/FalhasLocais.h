#pragma once
// What went wrong with a local file, as far as the user can act on it, and the
// sentence that says so. Qt-free, UTF-8.

#include <string>
#include <string_view>

namespace zev {

enum class FalhaLocal {
    NomeLongo,  // the name cannot exist on this disk
    DiscoCheio, // no room left (or the user's quota is spent)
    EmUso,      // another program holds the file open
    Outra       // anything else: the window keeps its own sentence
};

// The failure behind an error number of the C library (errno), as the engine
// gives it with a local file failure. Another program holding a file open
// shows only as "access denied" there: that is for the platform to tell.
FalhaLocal ClassificaErroLocal(int numeroErro);

// The sentence for the user, naming the file (its name or path, as the window
// shows it); empty for FalhaLocal::Outra.
std::string TextoFalhaLocal(FalhaLocal falha, std::string_view arquivo);

} // namespace zev
