#pragma once
// What an upload that did not end under its final name leaves to tell and to
// clear: the sentence of a failed send, where the new content and the previous
// file are after a replacement whose delete went unanswered, and the old
// leftover name cleared from the folder after a failure. Qt-free, UTF-8.

#include <optional>
#include <string>
#include <string_view>

namespace zev {

// The sentence of an upload that failed, when nothing more precise is known.
inline constexpr std::string_view kTextoErroEnvio =
    "Houve um erro ao enviar o arquivo. Tente novamente mais tarde.";

// The remote file that the failure path of an upload deletes from the current
// folder, whatever the failure; an error of that delete is ignored.
inline constexpr std::string_view kRestoEnvioFalho = "PRFTP.SSS";

// Whether the failure of the upload of `nomeFinal` deletes kRestoEnvioFalho:
// not when that is the file being replaced, whose previous version a failed
// send must leave alone. Names compare as the lists show them.
bool ApagaRestoAposFalha(std::string_view nomeFinal);

// Which of the two names a fresh listing of the folder showed.
struct ArquivosVistos {
    bool final = false;
    bool temporario = false;
};

// The server would not rename over the previous file, and the connection
// ended (dropped or cancelled) during the delete of that file: where the new
// content, complete under `temporario`, and the previous file `final` are, by
// what a listing made afterwards showed, or nullopt when none could be made.
std::string TextoExclusaoIncerta(std::string_view final, std::string_view temporario,
                                 const std::optional<ArquivosVistos>& visto);

} // namespace zev
