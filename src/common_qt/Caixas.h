#pragma once
// Every modal box of the program (message, input, save-file) goes through this
// service, so that tests can answer them in advance instead of blocking.

#include <QString>

#include <optional>
#include <vector>

class QWidget;

namespace zev {

enum class IconeCaixa { Nenhum, Erro, Pergunta, Exclamacao, Informacao };
enum class BotoesCaixa { Ok, SimNao };
enum class RespostaCaixa { Ok, Sim, Nao, Enter /* test only: what Enter on the real box gives */ };

struct CaixaMostrada {
    enum class Tipo { Mensagem, Entrada, Senha, SalvarArquivo, Pasta } tipo = Tipo::Mensagem;
    QString titulo;
    QString texto; // message text, input prompt, the save dialog's preset name, or the
                   // folder dialog's title
    IconeCaixa icone = IconeCaixa::Nenhum;
    BotoesCaixa botoes = BotoesCaixa::Ok;
    bool padraoNao = false; // No is the default button
    QString pasta; // the folder the save or folder dialog opens in (empty: the working folder)
};

class Caixas {
public:
    // Modal message box owned by `dono` (or the application). Returns Ok, Sim or Nao.
    static RespostaCaixa Mensagem(QWidget* dono, const QString& titulo, const QString& texto,
                                  IconeCaixa icone, BotoesCaixa botoes, bool padraoNao = false);
    // One-line input box with OK and Cancel; Cancel gives an empty text.
    static QString Entrada(QWidget* dono, const QString& titulo, const QString& rotulo);
    // One-line input box with OK and Cancel that never shows what is typed;
    // nullopt when cancelled (OK on an empty field gives an empty text).
    static std::optional<QString> Senha(QWidget* dono, const QString& titulo,
                                        const QString& rotulo);
    // Save-file dialog preset with a file name, opening in `pasta` (when given);
    // nullopt when cancelled.
    static std::optional<QString> SalvarArquivo(QWidget* dono, const QString& nomeInicial,
                                                const QString& pasta = {});
    // Folder dialog titled `titulo`, opening in `pasta`; nullopt when cancelled.
    static std::optional<QString> EscolherPasta(QWidget* dono, const QString& titulo,
                                                const QString& pasta);

    // --- tests ---------------------------------------------------------------
    // In test mode no box is ever shown: each call takes the next queued answer
    // (or, with none queued, the default: Enter for messages, Cancel for the
    // others) and is recorded in Mostradas().
    static void ModoTeste(bool ligado);
    static void ProximaResposta(RespostaCaixa r);
    static void ProximaEntrada(const QString& texto);       // an empty text acts as Cancel
    static void ProximaSenha(std::optional<QString> texto); // nullopt acts as Cancel
    static void ProximoArquivo(std::optional<QString> caminho);
    static void ProximaPasta(std::optional<QString> pasta); // nullopt acts as Cancel
    static const std::vector<CaixaMostrada>& Mostradas();
    static void Limpa(); // forgets queued answers and recorded boxes
};

} // namespace zev
