#pragma once
// The settings file's text: sections, keys and values, each value exactly as
// typed. No character is an escape: a backslash is a backslash, so a Windows
// account name ("DOMINIO\ftp") or a password with one reaches the server whole.
//
//   ; or # first on a line    a comment
//   [Secao]                   the section of the keys that follow
//   Chave=valor               the value, without the spaces around it; a ";"
//                             starts a comment
//   Chave="valor"             every character between the first and the last
//                             double quote, spaces, ";" and quotes included
//
// Texts are UTF-8; a byte-order mark at the start is skipped. Lines end at LF
// or CR LF. A later key of the same name replaces an earlier one.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zev {

class ArquivoIni {
public:
    explicit ArquivoIni(std::string_view texto);

    // The value of "Secao/Chave"; nullopt when the key is not there.
    // ValorInvalido: the key is there, but its quoted value is not closed, or
    // text other than a comment follows the closing quote.
    std::optional<std::string> Valor(std::string_view caminho) const;
    bool ValorInvalido(std::string_view caminho) const;

    // The number (from 1) of the first line that is neither blank, a comment,
    // a section nor a key with "="; 0 when there is none.
    int LinhaInvalida() const { return linhaInvalida_; }

private:
    struct Entrada {
        std::string valor;
        bool valido = true;
    };
    std::map<std::string, Entrada, std::less<>> valores_;
    int linhaInvalida_ = 0;
};

} // namespace zev
