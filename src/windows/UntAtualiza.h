#pragma once
// TFrmAtualiza: the upload window. It shows the local file's details and, on
// a second confirmation, sends the file under its temporary remote name and
// renames it to the final name. Given several files it sends them one after
// the other the same way, shows which of how many is on its way and the
// progress of the whole, and ends with one box for all.

#include "JanelaTransferencia.h"
#include "ResumeTransfer.h"
#include "TransferenciasInterrompidas.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zev {

class ArquivoFragmentos;
class SessoesLote;
struct FimDeEnvio;
namespace ftp {
struct UploadItem;
struct UploadResult;
struct UploadBatchEvents;
struct FileStamp;
} // namespace ftp

class TFrmAtualiza : public JanelaTransferencia {
    Q_OBJECT
public:
    TFrmAtualiza(QWidget* dono, const ServicosTransferencia& servicos, PedidoEnvio pedido = {});
    ~TFrmAtualiza() override;

    QString FNomeTemp; // remote name while sending
    qint64 TamanhoEnvio = 0;

    void FormActivate() override;
    void BtnAtualizarClick() override;

    // More than one file was asked for.
    bool Lote() const { return pedido_.arquivos.size() > 1; }

signals:
    // Sent from the FTP worker during a send: a Noticia, the file's place in
    // the request, and for Termina whether it arrived.
    void NoticiaDoEnvio(int noticia, qulonglong indice, bool enviado);
    // Sent from a session of a batch sent over several at once: a NoticiaVia,
    // the session, the file's place in the request and a value of the news.
    void NoticiaDaVia(int noticia, int via, qulonglong indice, qlonglong valor);
    // The running byte count of an extra session's transfer.
    void TrabalhoDaVia(int via, qlonglong contagem);

public:
    void RecebeTrabalho(qint64 contagem) override;

protected:
    // Over several sessions at once the figures are the whole batch's.
    qint64 BytesATransferir() const override { return paralelo_ ? totalLote_ : TamanhoEnvio; }
    void CancelaChamadas() override;

private:
    struct Arquivo;
    struct Paralelo;
    // What the window shows of one session of a batch sent over several.
    struct ViaNaTela {
        std::optional<std::size_t> arquivo; // the file under way
        qint64 base = 0;                    // the byte the work events' count begins at
        qint64 mostrado = 0;                // the most of the file shown as sent
        int tentativa = 0;                  // the attempt to connect again under way
        bool retomando = false;             // connecting again: its work events are no sending
    };

    // Where one file ended up.
    enum class Etapa {
        Enviado,        // complete, under its final name
        Falhou,         // not sent whole; the final name was not touched
        NaoRenomeado,   // complete under the temporary name; the final name not touched
        FinalApagado,   // complete under the temporary name; the old final file deleted
        ExclusaoIncerta // complete under the temporary name; the delete of the old final
                        // file went unanswered
    };
    // Shows file `i`'s name, stamp and size; false when it is gone.
    bool MostraArquivo(std::size_t i);
    // Sends every file that passes the local checks, each by the safe path.
    void Envia();
    // One file by the safe path, connecting again when the line drops.
    void EnviaUmReconectando(ftp::UploadItem& item, Arquivo& a, const ArquivoFragmentos& fragmentos,
                             const ftp::UploadBatchEvents& eventos, ftp::FtpClient*& cliente,
                             std::vector<ftp::UploadResult>& resultados, FimDeEnvio& fim);
    // The files one after the other, connecting again when the line drops.
    void EnviaLoteReconectando(std::vector<ftp::UploadItem>& itens,
                               const std::vector<std::size_t>& quem,
                               const ArquivoFragmentos& fragmentos,
                               const ftp::UploadBatchEvents& eventos, ftp::FtpClient*& cliente,
                               std::vector<ftp::UploadResult>& resultados,
                               std::vector<FimDeEnvio>& fins);
    // On a connection made again: where `item` goes on, or under which new
    // temporary name it starts over, and why (None when it goes on).
    ftp::FromStartReason PreparaRetomada(ftp::FtpClient& c, ftp::UploadItem& item, Arquivo& a,
                                         const ftp::FileStamp& anotado, bool& aceitoNoNome,
                                         FimDeEnvio& fim, const ArquivoFragmentos& fragmentos,
                                         const std::vector<std::string>& tomados) const;
    // The files over `sessoes` sessions at once (the window's own and extra
    // ones), each by the safe path, each connecting again when its line drops.
    void EnviaEmParalelo(std::vector<ftp::UploadItem>& itens, const std::vector<std::size_t>& quem,
                         const ArquivoFragmentos& fragmentos,
                         std::vector<ftp::UploadResult>& resultados, std::vector<FimDeEnvio>& fins,
                         int sessoes);
    // File `k` of the batch on session `via`, on that session's thread; false
    // when the session's line did not come back.
    bool EnviaNaVia(Paralelo& p, ftp::FtpClient& c, std::size_t k, int via);
    enum class NoticiaVia { Comeca, Reconecta, Retoma, Termina };
    void TrataNoticiaDaVia(NoticiaVia noticia, int via, std::size_t i, qint64 valor);
    void ContaDaVia(int via, qint64 contagem);
    // The band, the status line and the figures of the sessions at work.
    void MostraVias();
    // The local checks of file `i`, before anything on the server is touched.
    bool PodeEnviar(Arquivo& a) const;
    // After a delete of an old final file that went unanswered: a new connection
    // in the upload's folder lists what is there now.
    void OlhaAposExclusaoIncerta();
    // On the transfer call's wait, as the batch moves from file to file.
    enum class Noticia { Comeca, Verificado, Termina };
    void ComecaArquivo(std::size_t i);
    void TerminaArquivo(std::size_t i, bool enviado);
    Etapa EtapaDe(const Arquivo& a) const;
    void TerminaUm();
    void TerminaLote();
    void Falhou(const QString& mensagem);
    // The fragment an earlier run left of the one file to send: the question,
    // and on Yes the checks; gives the fragment's name when it goes on.
    std::optional<std::string> RetomadaAnterior(Arquivo& a, const ArquivoFragmentos& fragmentos);
    // After the send of the one file: a fragment of ours left on the server is
    // recorded for the next run, where it can go on; a file sent is forgotten.
    void AnotaInterrompido(const Arquivo& a, const ArquivoFragmentos& fragmentos);
    QString NotaDesdeOInicio() const;
    QString LinhaConferido() const;
    static std::optional<QString> FalhaDeConferencia(const Arquivo& a);

    const PedidoEnvio pedido_;
    std::vector<Arquivo> arquivos_;
    std::string servidor_;         // the server as the fragments' record names it
    std::string pasta_;            // the server's folder the files go to
    bool temporarioNosso_ = false; // the temporary names were chosen: ours to remove
    // Why a fragment that was to go on was not used: the file went again from its first byte.
    MotivoRecomeco recomeco_ = MotivoRecomeco::Nenhum;
    bool recomecoAposQueda_ = true; // else the fragment of an earlier run
    // Over several sessions at once: each one's figures, the files ended, and
    // the sessions while they run (for the cancel).
    bool paralelo_ = false;
    std::vector<ViaNaTela> vias_;
    std::size_t concluidos_ = 0;
    SessoesLote* sessoesLote_ = nullptr;
};

} // namespace zev
