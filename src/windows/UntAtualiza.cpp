#include "UntAtualiza.h"

#include "ArquivoFragmentos.h"
#include "Caixas.h"
#include "FalhasLocais.h"
#include "FragmentosEnvio.h"
#include "FtpClient.h"
#include "Funcoes.h"
#include "MensagensFtp.h"
#include "NomesTransferencia.h"
#include "Plataforma.h"
#include "RegrasAcesso.h"
#include "RegrasListagem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <optional>
#include <vector>

namespace zev {

namespace {
const QString kTitulo = QStringLiteral("Enviar atualização");
} // namespace

TFrmAtualiza::TFrmAtualiza(QWidget* dono, const ServicosTransferencia& servicos, PedidoEnvio pedido)
    : JanelaTransferencia(dono, servicos,
                          {QStringLiteral("Enviar atualizações"),
                           QStringLiteral("ARQUIVO A ENVIAR"), QStringLiteral("UPLOAD DO ARQUIVO"),
                           QStringLiteral("UPLOAD")}),
      pedido_(std::move(pedido)) {
    setObjectName(QStringLiteral("FrmAtualiza"));
}

TFrmAtualiza::~TFrmAtualiza() = default;

void TFrmAtualiza::FormActivate() {
    const ArquivoEnvio& arquivo = pedido_.arquivo;
    FNomeTemp = QString::fromStdString(NomeTemporarioRemoto(arquivo.nomeFinal.toStdString()));
    const Plataforma* plataforma = Servicos().plataforma;
    const std::optional<CarimboArquivo> carimbo =
        plataforma ? plataforma->Carimbo(arquivo.caminhoLocal.toStdString()) : std::nullopt;
    if (!carimbo)
        return; // the file is gone: a later UPLOAD ends on the failure path
    const CarimboLocalTexto texto = CarimboLocal(*carimbo);
    EdtData->setText(QString::fromStdString(texto.data));
    EdtHora->setText(QString::fromStdString(texto.hora));
    TamanhoEnvio = texto.tamanho;
    EdtTamanho->setText(QString::fromStdString(QtdeBytes(static_cast<double>(TamanhoEnvio))));
    EdtNome->setText(arquivo.nomeFinal);
    ProcessaMensagens();
    FTransferido = 0;
    Atualiza();
    BtnAtualizar->setEnabled(true);
    BtnSair->setEnabled(true);
    ProcessaMensagens();
    BtnAtualizar->setFocus();
}

void TFrmAtualiza::BtnAtualizarClick() {
    if (!PodeTransferir())
        return;
    if (Mensagem(kTitulo, QStringLiteral("Confirma o envio da atualização?"), IconeCaixa::Pergunta,
                 BotoesCaixa::SimNao) != RespostaCaixa::Sim)
        return;
    IniciaTransferencia();
    ProcessaMensagens();
    DefineTag(1);
    const Etapa etapa = Envia();
    ResultadoTransferencia& resultado = ResultadoEmCurso();
    resultado.conexaoCancelada = Cancelado();
    // Once the old final file is gone the new content is the only copy: the
    // user is told where it is, as for a failure.
    if (Cancelado() && etapa != Etapa::Enviado && etapa != Etapa::FinalApagado) {
        // The cancel took the connection with it: the launcher removes the
        // temporary file once it has a connection again.
        if (temporarioNosso_)
            resultado.restoRemoto = FNomeTemp;
        TerminaCancelada();
        return;
    }
    const QString temp = FNomeTemp;
    const QString final = pedido_.arquivo.nomeFinal;
    switch (etapa) {
    case Etapa::Enviado:
        break;
    case Etapa::Falhou: {
        if (!falhaLocal_.isEmpty()) {
            Falhou(falhaLocal_);
            return;
        }
        QString texto =
            QStringLiteral("Houve um erro ao enviar o arquivo. Tente novamente mais tarde.");
        if (!erro_.isEmpty())
            texto += QStringLiteral("\r\n\r\n") + erro_;
        Falhou(texto);
        return;
    }
    case Etapa::NaoRenomeado:
        Falhou(QStringLiteral("O arquivo foi enviado, mas o servidor não permitiu gravá-lo como "
                              "\"%1\".\r\n\r\nO conteúdo novo ficou no servidor como \"%2\"; "
                              "\"%1\" não foi alterado.")
                   .arg(final, temp));
        return;
    case Etapa::FinalApagado:
        Falhou(QStringLiteral("O arquivo foi enviado, mas o servidor não permitiu gravá-lo como "
                              "\"%1\".\r\n\r\nO conteúdo novo ficou no servidor como \"%2\"; "
                              "o arquivo anterior \"%1\" foi apagado.")
                   .arg(final, temp));
        return;
    }
    setWindowTitle(QStringLiteral("Concluído"));
    LblMensagem->setText(QStringLiteral("CONCLUÍDO"));
    Mensagem(kTitulo, QStringLiteral("Atualização concluída com êxito."), IconeCaixa::Exclamacao,
             BotoesCaixa::Ok);
    TerminaTransferencia(Desfecho::Concluido);
}

namespace {

// The entry of `nome` in a fresh listing of the current folder. Letter case is
// not told apart: servers on Windows do not either.
std::optional<ftp::ListEntry> NaListagem(ftp::FtpClient& c, const std::string& nome) {
    c.List();
    const std::string procurado = MaiusculasAscii(nome);
    for (const ftp::ListEntry& e : c.DirectoryListing())
        if (MaiusculasAscii(e.FileName) == procurado)
            return e;
    return std::nullopt;
}

bool Recusado(const ftp::FtpError& e) {
    return e.kind() == ftp::FtpError::Kind::Reply;
}

// The server as the fragments' record names it.
std::string Servidor(ftp::FtpClient& c) {
    const ftp::ClientSettings& s = c.Settings();
    return s.host + ":" + std::to_string(s.port) + " " + s.user;
}

bool MesmoNomeNaLista(const std::string& a, const std::string& b) {
    const auto ma = NomeMostrado(a, true);
    const auto mb = NomeMostrado(b, true);
    return ma && mb && *ma == *mb;
}

// The temporary name for `final` in the current folder. A listed file is left
// alone unless it is a fragment a failed upload of this program left and it
// still has the size recorded for it; the first free name of the rule, counting
// such fragments as free, is used, and a fragment under it goes first so that
// the new content is not appended to it. The record forgets the fragments of
// this folder that are gone or changed.
std::string EscolheTemporario(ftp::FtpClient& c, const ArquivoFragmentos& arquivo,
                              const std::string& servidor, const std::string& pasta,
                              const std::string& final) {
    c.List();
    const std::vector<ftp::ListEntry> entradas = c.DirectoryListing();
    RegistroFragmentos registro = arquivo.Le();
    bool mudou = false;
    const std::vector<FragmentoEnvio> anotados = registro.Fragmentos();
    for (const FragmentoEnvio& f : anotados) {
        if (f.servidor != servidor || f.pasta != pasta)
            continue;
        const bool listado =
            std::any_of(entradas.begin(), entradas.end(),
                        [&f](const ftp::ListEntry& e) { return e.FileName == f.nome; });
        if (!listado) {
            registro.Esquece(servidor, pasta, f.nome);
            mudou = true;
        }
    }
    std::vector<std::string> ocupados;
    std::vector<std::string> nossos;
    for (const ftp::ListEntry& e : entradas) {
        bool nosso = false;
        const bool anotado = std::any_of(registro.Fragmentos().begin(), registro.Fragmentos().end(),
                                         [&](const FragmentoEnvio& f) {
                                             return f.servidor == servidor && f.pasta == pasta &&
                                                    f.nome == e.FileName;
                                         });
        if (anotado && e.Type != ftp::ItemType::Directory) {
            std::int64_t tamanho = e.Size;
            if (tamanho < 0) {
                try {
                    tamanho = c.Size(e.FileName);
                } catch (const ftp::FtpError& x) {
                    if (!Recusado(x))
                        throw;
                }
            }
            nosso = registro.PodeRemover(servidor, pasta, e.FileName, tamanho);
            // Another size: someone wrote to it since, and it is no longer ours.
            if (!nosso && tamanho >= 0) {
                registro.Esquece(servidor, pasta, e.FileName);
                mudou = true;
            }
        }
        (nosso ? nossos : ocupados).push_back(e.FileName);
    }
    const std::optional<std::string> livre = TemporarioRemotoLivre(final, ocupados);
    if (!livre) {
        if (mudou)
            arquivo.Grava(registro);
        throw ftp::FtpError(ftp::FtpError::Kind::Reply, "no free temporary name");
    }
    for (const std::string& n : nossos) {
        if (!MesmoNomeNaLista(n, *livre))
            continue;
        c.Delete(n);
        registro.Esquece(servidor, pasta, n);
        mudou = true;
    }
    if (mudou)
        arquivo.Grava(registro);
    return *livre;
}

} // namespace

TFrmAtualiza::Etapa TFrmAtualiza::Envia() {
    const std::string local = pedido_.arquivo.caminhoLocal.toStdString();
    const std::string final = pedido_.arquivo.nomeFinal.toStdString();
    // Nothing on the server is touched for a file that cannot be read.
    QFileInfo origem(pedido_.arquivo.caminhoLocal);
    if (!origem.isFile() || !origem.isReadable()) {
        erro_ = TextoErroFtp(ftp::FtpError(ftp::FtpError::Kind::LocalFile, "unreadable"));
        return Etapa::Falhou;
    }
    const Plataforma* plataforma = Servicos().plataforma;
    if (plataforma && plataforma->EmUsoPorOutroPrograma(local, UsoPretendido::Leitura)) {
        falhaLocal_ = QString::fromStdString(
            TextoFalhaLocal(FalhaLocal::EmUso,
                            QDir::toNativeSeparators(pedido_.arquivo.caminhoLocal).toStdString()));
        return Etapa::Falhou;
    }
    // What the server must end up holding: the file as it is now. A file that
    // changes while it is sent is not taken for the file that was read.
    const qint64 esperado = origem.size();
    const ArquivoFragmentos fragmentos(Servicos().registroFragmentos);
    std::string pasta;
    std::string temp;
    try {
        std::int64_t confirmados = -1;
        Ftp([&](ftp::FtpClient& c) {
            pasta = c.RetrieveCurrentDir();
            servidor_ = Servidor(c);
            temp = EscolheTemporario(c, fragmentos, servidor_, pasta, final);
            temporarioNosso_ = true;
            c.Put(local, temp, /*append=*/true);
            confirmados = c.ConfirmedBytes();
        });
        FNomeTemp = QString::fromStdString(temp);
        ResultadoEmCurso().pastaRemota = QString::fromStdString(pasta);
        origem.refresh();
        if (!origem.exists() || origem.size() != esperado) {
            AnotaFragmento(fragmentos, pasta, -1);
            return Etapa::Falhou;
        }
        // Only a size that matches leads to the rename: the server's SIZE, else
        // the size in its listing, else the bytes it confirmed receiving.
        std::int64_t remoto = -1;
        Ftp([&](ftp::FtpClient& c) {
            remoto = c.Size(temp);
            if (remoto < 0) {
                const auto entrada = NaListagem(c, temp);
                if (!entrada)
                    throw ftp::FtpError(ftp::FtpError::Kind::Reply, "temporary file not listed");
                remoto = entrada->Size;
            }
        });
        if (remoto < 0)
            remoto = confirmados;
        if (remoto != esperado) {
            AnotaFragmento(fragmentos, pasta, remoto);
            return Etapa::Falhou;
        }
    } catch (const std::exception& e) {
        if (!temp.empty())
            FNomeTemp = QString::fromStdString(temp);
        ResultadoEmCurso().pastaRemota = QString::fromStdString(pasta);
        erro_ = TextoErroFtp(e);
        if (temporarioNosso_ && !Cancelado())
            AnotaFragmento(fragmentos, pasta, -1);
        return Etapa::Falhou;
    }

    // The figures end with the sending: a rename the server takes its time
    // over adds nothing to the time and the rate shown.
    FTransferido = TamanhoEnvio;
    Atualiza();

    // A rename the server made is the file in place, even when the user
    // answered Yes to cancelling meanwhile.
    bool renomeado = false;
    auto renomeia = [&](ftp::FtpClient& c) {
        c.Rename(temp, final);
        renomeado = true;
        // The fragment of an earlier failure under this name is gone with it.
        fragmentos.Esquece(servidor_, pasta, temp);
    };
    try {
        Ftp(renomeia);
        return Etapa::Enviado;
    } catch (const ftp::FtpError& e) {
        if (renomeado)
            return Etapa::Enviado;
        if (!Recusado(e))
            return Etapa::Falhou;
    } catch (const std::exception&) {
        return Etapa::Falhou;
    }
    // Some servers (those on Windows) never rename over an existing file: the
    // old one goes only now that the new one is verified on the server.
    bool apagado = false;
    try {
        Ftp([&](ftp::FtpClient& c) {
            c.Delete(final);
            apagado = true;
        });
    } catch (const std::exception&) {
        return apagado ? Etapa::FinalApagado : Etapa::NaoRenomeado;
    }
    try {
        Ftp(renomeia);
        return Etapa::Enviado;
    } catch (const std::exception&) {
        return renomeado ? Etapa::Enviado : Etapa::FinalApagado;
    }
}

void TFrmAtualiza::AnotaFragmento(const ArquivoFragmentos& arquivo, const std::string& pasta,
                                  std::int64_t tamanho) {
    const std::string temp = FNomeTemp.toStdString();
    if (tamanho < 0) {
        try {
            Ftp([&](ftp::FtpClient& c) {
                tamanho = c.Size(temp);
                if (tamanho < 0) {
                    if (const auto entrada = NaListagem(c, temp))
                        tamanho = entrada->Size;
                }
            });
        } catch (const std::exception&) {
            // No connection left to learn its size: the fragment stays the user's.
        }
    }
    if (tamanho < 0 || servidor_.empty() || pasta.empty())
        return;
    arquivo.Anota({servidor_, pasta, temp, tamanho});
}

void TFrmAtualiza::Falhou(const QString& mensagem) {
    setWindowTitle(QStringLiteral("ERRO"));
    LblMensagem->setText(QStringLiteral("E R R O"));
    Mensagem(kTitulo, mensagem, IconeCaixa::Erro, BotoesCaixa::Ok);
    TerminaTransferencia(Desfecho::Falhou, mensagem);
}

} // namespace zev
