#pragma once
// How the main window turns the server's answers into what it shows: the
// remote directory label and the filtered listing that keeps a customer inside
// the company folder. Qt-free, UTF-8 texts.

#include "RegrasAcesso.h" // MaiusculasAscii

#include <string>
#include <string_view>
#include <vector>

namespace zev {

// The directory label of a server path: "FTP:\\" followed by the path upper-cased
// and trimmed, with "\" separators. "/" gives "FTP:\\", "/zevdados/Notas" gives
// "FTP:\\ZEVDADOS\NOTAS".
std::string RotuloDiretorio(std::string_view caminhoServidor);

// The label of the server root.
inline constexpr std::string_view kRaizServidor = "FTP:\\\\";

enum class TipoEntrada { Arquivo, Diretorio, Outro };

struct EntradaListagem {
    std::string nome; // as the server lists it
    TipoEntrada tipo = TipoEntrada::Outro;
};

struct ListagemFiltrada {
    std::vector<std::string> diretorios; // listing order
    std::vector<std::string> arquivos;   // listing order
};

// Whether ".." is offered in this folder: everywhere but the server root and,
// outside full-rights mode, the company root, which keep a customer inside the
// company folder.
bool MostraPai(std::string_view dirAtual, std::string_view raizEmpresa, bool modoInterno);

// Names are upper-cased and trimmed; "." is never shown; ".." is hidden where
// MostraPai says so; entries that are neither files nor directories are dropped.
ListagemFiltrada FiltraListagem(const std::vector<EntradaListagem>& entradas,
                                std::string_view dirAtual, std::string_view raizEmpresa,
                                bool modoInterno);

} // namespace zev
