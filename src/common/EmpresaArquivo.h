#pragma once
// The company file: one line in the Windows ANSI code page holding the company
// code, in the folder "ZEVDADOS" at the root of the program's drive.

#include <optional>
#include <string>
#include <string_view>

namespace zev {

class EmpresaArquivo {
public:
    // unidade: the drive root, ending in its separator ("C:\" or "/home/x/").
    explicit EmpresaArquivo(std::string unidade);

    // The code in the file's bytes: the first line that is not blank once
    // upper-cased (a..z) and trimmed; empty when there is none.
    static std::string CodigoDoConteudo(std::string_view bytes);
    // The bytes written for a code: the code in CP1252 and CR LF; nullopt when
    // the code has a character the code page lacks.
    static std::optional<std::string> ConteudoDoCodigo(std::string_view codigo);

    // unidade + "ZEVDADOS".
    std::string Pasta() const;
    // unidade + "ZEVDADOS" + separator + "FTP.ZEV": the existence test and the
    // writing use this spelling.
    std::string CaminhoEscrita() const;
    // unidade + "ZevDados" + separator + "Ftp.Zev": the reading and the deletion
    // use this one. Both name the same file (names compare without case).
    std::string CaminhoLeitura() const;

    bool Existe() const;
    bool PastaExiste() const;
    // Creates the folder, one level, directly in the root; true when it exists
    // afterwards.
    bool CriaPasta() const;
    // The code read from the file; nullopt when it cannot be opened or read.
    std::optional<std::string> Le() const;
    // Replaces the file with the code and CR LF. The new content goes to a
    // temporary file first, so the file is never left half written.
    bool Grava(std::string_view codigo) const;
    // true when there is no file afterwards.
    bool Apaga() const;

private:
    std::string unidade_;
    char separador_;
};

} // namespace zev
