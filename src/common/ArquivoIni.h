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
// Section and key names match regardless of letter case, as in Windows' own
// INI files. The bytes are UTF-8 (a byte-order mark at the start is skipped);
// a file that is not valid UTF-8 was saved in the Windows ANSI code page and
// is read as such. Lines end at LF or CR LF.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zev {

class ArquivoIni {
public:
    explicit ArquivoIni(std::string_view bytes);

    // The value of "Secao/Chave" (letter case aside); nullopt when the key is
    // not there. A key given twice keeps its first value: Chaves() tells.
    // ValorInvalido: the key is there, but its quoted value is not closed, or
    // text other than a comment follows the closing quote.
    std::optional<std::string> Valor(std::string_view caminho) const;
    bool ValorInvalido(std::string_view caminho) const;

    // The number (from 1) of the first line that is neither blank, a comment,
    // a section nor a key with "=", or that holds a NUL byte; 0 when there is
    // none.
    int LinhaInvalida() const { return linhaInvalida_; }

    // Every key of the file in the order written, with its section, both as
    // typed ("" before the first section).
    struct Chave {
        int linha = 0;
        std::string secao;
        std::string nome;
    };
    const std::vector<Chave>& Chaves() const { return chaves_; }

private:
    struct Entrada {
        std::string valor;
        bool valido = true;
    };
    // By "SECAO/CHAVE", upper-cased.
    std::map<std::string, Entrada, std::less<>> valores_;
    std::vector<Chave> chaves_;
    int linhaInvalida_ = 0;
};

} // namespace zev
