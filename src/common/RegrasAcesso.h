#pragma once
// The checks of the company-name dialog and of the login, and the two
// upper-casings they rely on. Texts are UTF-8.

#include "TextoAscii.h" // MaiusculasAscii: the company code is upper-cased this way

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace zev {

// The system's upper-casing as the dialog fields apply it to what is typed:
// a..z and the accented letters of the Latin-1 range (á -> Á, ç -> Ç, ÿ -> Ÿ).
std::string MaiusculasSistema(std::string_view texto);

// The company code as it is kept: upper-cased (a..z only) and trimmed.
std::string CodigoEmpresa(std::string_view texto);

// Whether a company code names exactly one folder: not blank, no "/" or "\",
// no control character, not made only of dots. The code is sent in a change of
// directory after the login, so "ACME/..", ".." or an empty name (which leaves
// the session where it is, at the top of the server) would lead elsewhere.
bool CodigoEhUmaPasta(std::string_view codigo);

// Outcome of the company-name dialog's OK: either the message to show, or the
// accepted code (upper-cased and trimmed).
struct RecusaEmpresa {
    std::string mensagem;
};
using ResultadoEmpresa = std::variant<RecusaEmpresa, std::string>;

// The field's text as shown (already upper-cased by the field). Checks, in
// order: blank ("Informe a empresa."), contains "ZEV" ("Empresa inválida."),
// contains a space ("Empresa inválida."), not exactly one folder name
// ("Empresa inválida.").
ResultadoEmpresa ValidaNomeEmpresa(std::string_view texto);

inline constexpr const char* kMsgInformeEmpresa = "Informe a empresa.";
inline constexpr const char* kMsgEmpresaInvalida = "Empresa inválida.";
inline constexpr const char* kMsgServidorInvalido = "Servidor inválido.";
inline constexpr const char* kMsgEmpresaInvalidaServidor = "Empresa inválida para este servidor.";
inline constexpr const char* kMsgInformeSenha = "Informe a senha.";
inline constexpr const char* kMsgSenhaInvalida = "Senha inválida.";

// Which login control gets the focus after a refused check.
enum class FocoLogin { Servidor, Empresa, Senha };

struct RecusaLogin {
    std::string mensagem;
    FocoLogin foco;
};

// The checks of CONECTAR-SE that come before the password comparison, in
// order. servidor/empresa: the selected entries, nullopt when none is.
// nullopt result: all passed.
std::optional<RecusaLogin> VerificaLogin(std::optional<int> servidor, std::optional<int> empresa,
                                         std::string_view senhaDigitada);

// Whether a PrefixoSenha can begin a password typed in the login: exactly three
// characters, none a space or a control, and each as the field shows it, in
// upper case. A prefix the field can never show ("abc", "AB") would refuse
// every customer.
bool PrefixoSenhaValido(std::string_view prefixo);

// Settings the expected passwords come from.
struct SenhasLogin {
    std::string senhaInterna; // SenhaHash line of the firm's own entry
    std::string prefixoSenha; // three characters in upper case
};

// Whether the typed password (trimmed with Apara here) is the one expected for
// the company entry: entry 0 checks against the stored hash of SenhaInterna,
// entry 1 against PrefixoSenha followed by the entry's text upper-cased and
// trimmed. Compared in constant time.
bool SenhaConfere(int entradaEmpresa, std::string_view textoEntrada, std::string_view senhaDigitada,
                  const SenhasLogin& senhas);

} // namespace zev
