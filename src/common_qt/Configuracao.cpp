/*
 * Loads the program's settings from an INI file and refuses a faulty one with an ErroConfiguracao
 * whose text is ready for the user. Carrega reads the bytes, has the lines and keys checked, and
 * then picks out the values through Leitor, which throws at the first value it cannot accept. A
 * caller therefore gets a complete Configuracao or an exception. CarregaPadrao looks through the
 * usual places and loads the first file it finds.
 */
#include "Configuracao.h"

#include "AgendaLote.h"
#include "ArquivoIni.h"
#include "ChavesConfiguracao.h"
#include "RegrasAcesso.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <optional>

namespace zev {

namespace {

using Falha = ErroConfiguracao::Falha;

// An empty key under AusenteOuInvalida means that the file itself was not found. The lines break
// at CR.
std::string Mensagem(Falha falha, const QString& arquivo, const QString& chave, int linha) {
    const auto naLinha = [&](const QString& frase) {
        // One arg call fills all three places in a single pass, so a "%1" inside a path or key is
        // not replaced again, as it could be with chained calls.
        return frase.arg(chave, QString::number(linha), arquivo);
    };
    QString texto;
    switch (falha) {
    case Falha::AusenteOuInvalida:
        texto = chave.isEmpty()
                    ? QStringLiteral("Arquivo de configuração não encontrado:\r%1").arg(arquivo)
                    : QStringLiteral("Configuração ausente ou inválida: %1\rno arquivo %2")
                          .arg(chave, arquivo);
        break;
    case Falha::ChaveDesconhecida:
        texto = naLinha(QStringLiteral("Configuração desconhecida: %1\rna linha %2 do arquivo %3"));
        break;
    case Falha::ChaveForaDaSecao:
        texto = naLinha(
            QStringLiteral("Configuração fora da sua seção: %1\rna linha %2 do arquivo %3"));
        break;
    case Falha::ChaveRepetida:
        texto = naLinha(QStringLiteral("Configuração repetida: %1\rna linha %2 do arquivo %3"));
        break;
    case Falha::ArquivoIlegivel:
        texto = QStringLiteral("Não foi possível ler o arquivo de configuração:\r%1").arg(arquivo);
        break;
    }
    return texto.toStdString();
}

Falha FalhaDe(FalhaChave f) {
    switch (f) {
    case FalhaChave::Desconhecida:
        return Falha::ChaveDesconhecida;
    case FalhaChave::ForaDaSecao:
        return Falha::ChaveForaDaSecao;
    case FalhaChave::Repetida:
        break;
    }
    return Falha::ChaveRepetida;
}

// Holds a reference to the ArquivoIni, which must outlive it. The methods turn a key into a
// checked value or throw an error that names the key.
class Leitor {
public:
    Leitor(const ArquivoIni& ini, const QString& arquivo) : ini_(ini), arquivo_(arquivo) {}

    std::optional<QString> Opcional(const QString& chave) const {
        const std::string caminho = chave.toStdString();
        // Asked before the value is fetched, so an invalid value raises an error instead of
        // passing for an absent one and getting a default.
        if (ini_.ValorInvalido(caminho))
            throw ErroConfiguracao(arquivo_, chave);
        const auto v = ini_.Valor(caminho);
        if (!v)
            return std::nullopt;
        return QString::fromStdString(*v);
    }

    // Trimming serves just the test for blank: the value is returned with its spaces, which may
    // belong to a password. `podeVazio` lets a blank value pass, but the key must still be there.
    QString Texto(const QString& chave, bool podeVazio = false) const {
        auto v = Opcional(chave);
        if (!v || (!podeVazio && v->trimmed().isEmpty()))
            throw ErroConfiguracao(arquivo_, chave);
        return *v;
    }

    // Absent or blank gives the default; a number out of range is refused, not clamped. With the
    // limits 1 to 86400, "0" throws and "" gives 60.
    int Inteiro(const QString& chave, int padrao, int minimo, int maximo) const {
        auto v = Opcional(chave);
        if (!v || v->trimmed().isEmpty())
            return padrao;
        bool ok = false;
        const int n = v->trimmed().toInt(&ok);
        if (!ok || n < minimo || n > maximo)
            throw ErroConfiguracao(arquivo_, chave);
        return n;
    }

    // Absent or blank means Off here, while in ConfereHash it means WhenOffered. Case and outer
    // spaces don't matter, and an unknown word is refused, so a misspelt "required" cannot turn
    // into Off.
    TlsMode Tls(const QString& chave) const {
        const QString v = Opcional(chave).value_or(QString()).trimmed().toLower();
        if (v.isEmpty() || v == QLatin1String("off"))
            return TlsMode::Off;
        if (v == QLatin1String("auto"))
            return TlsMode::WhenOffered;
        if (v == QLatin1String("required"))
            return TlsMode::Required;
        throw ErroConfiguracao(arquivo_, chave);
    }

    HashPolicy ConfereHash(const QString& chave) const {
        const QString v = Opcional(chave).value_or(QString()).trimmed().toLower();
        if (v.isEmpty() || v == QLatin1String("auto"))
            return HashPolicy::WhenOffered;
        if (v == QLatin1String("off"))
            return HashPolicy::Off;
        if (v == QLatin1String("required"))
            return HashPolicy::Required;
        throw ErroConfiguracao(arquivo_, chave);
    }

    // Empty or absent: the company folder is entered by its code after the
    // login. "/": the account's home folder is the company folder. Anything
    // else is refused rather than taken for one of the two.
    bool PastaEmpresa(const QString& chave) const {
        const QString v = Opcional(chave).value_or(QString()).trimmed();
        if (v.isEmpty())
            return false;
        if (v == QLatin1String("/"))
            return true;
        throw ErroConfiguracao(arquivo_, chave);
    }

private:
    const ArquivoIni& ini_;
    QString arquivo_;
};

} // namespace

ErroConfiguracao::ErroConfiguracao(const QString& arquivo_, const QString& chave_)
    : ErroConfiguracao(Falha::AusenteOuInvalida, arquivo_, chave_) {}

ErroConfiguracao::ErroConfiguracao(Falha falha_, const QString& arquivo_, const QString& chave_,
                                   int linha_)
    : std::runtime_error(Mensagem(falha_, arquivo_, chave_, linha_)), falha(falha_),
      arquivo(arquivo_), chave(chave_), linha(linha_) {}

// Passes the places as the file name, one a line, with an empty key, which selects the "not found"
// text.
ErroConfiguracao::ErroConfiguracao(const QStringList& lugares)
    : ErroConfiguracao(lugares.join(QLatin1Char('\r')), QString()) {}

Configuracao Configuracao::Carrega(const QString& caminhoIni) {
    // The absolute path is what errors and `arquivo` carry; the file is opened by the path as
    // given.
    const QString arquivo = QDir::toNativeSeparators(QFileInfo(caminhoIni).absoluteFilePath());
    if (!QFileInfo(caminhoIni).isFile())
        throw ErroConfiguracao(arquivo, QString());
    // There, but not ours to read (no permission, a read error): saying it is
    // missing would send the user looking for a file that is in its place.
    QFile entrada(caminhoIni);
    if (!entrada.open(QIODevice::ReadOnly))
        throw ErroConfiguracao(Falha::ArquivoIlegivel, arquivo);
    const QByteArray bytes = entrada.readAll();
    // readAll returns what it got even when reading fails, so without this check a cut-off file
    // would be parsed as if whole.
    if (entrada.error() != QFileDevice::NoError)
        throw ErroConfiguracao(Falha::ArquivoIlegivel, arquivo);
    const ArquivoIni ini(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    // The first fault in the order of the file. A line that is no setting is
    // named by its number, never by its text; a key out of place, by its name
    // and line.
    const std::optional<ChaveRecusada> recusada = ConfereChaves(ini);
    if (ini.LinhaInvalida() != 0 && (!recusada || ini.LinhaInvalida() < recusada->linha))
        throw ErroConfiguracao(arquivo, QStringLiteral("linha %1").arg(ini.LinhaInvalida()));
    if (recusada)
        throw ErroConfiguracao(FalhaDe(recusada->falha), arquivo,
                               QString::fromStdString(recusada->nome), recusada->linha);
    const Leitor l(ini, arquivo);

    Configuracao c;
    c.arquivo = arquivo;
    c.prefixoMaquina = l.Texto(QStringLiteral("Geral/PrefixoMaquina"));
    // Kept as an optional beside `c.senhaFtp`, because the profiles below must tell an absent
    // password from an empty one.
    const std::optional<QString> senhaGeral = l.Opcional(QStringLiteral("Geral/SenhaFtp"));
    c.senhaFtp = senhaGeral.value_or(QString());
    c.senhaInterna = l.Texto(QStringLiteral("Geral/SenhaInterna"));
    c.prefixoSenha = l.Texto(QStringLiteral("Geral/PrefixoSenha"));
    if (!PrefixoSenhaValido(c.prefixoSenha.toStdString()))
        throw ErroConfiguracao(arquivo, QStringLiteral("Geral/PrefixoSenha"));
    c.tempoOciosoSegundos = l.Inteiro(QStringLiteral("Geral/TempoOcioso"), 60, 1, 86400);
    c.esperaReconexaoPorcento = l.Inteiro(QStringLiteral("Geral/EsperaReconexao"), 100, 0, 1000);
    c.conexoesSimultaneas = l.Inteiro(QStringLiteral("Geral/ConexoesSimultaneas"), kConexoesPadrao,
                                      kConexoesMinimo, kConexoesMaximo);
    c.raizUnidade = l.Opcional(QStringLiteral("Geral/RaizUnidade")).value_or(QString()).trimmed();
    c.confereHash = l.ConfereHash(QStringLiteral("Geral/ConfereHash"));
    // The order matters: profile 1 may copy profile 0, which has to be filled by then.
    for (int i = 0; i < 3; ++i) {
        const QString grupo = QStringLiteral("Perfil%1/").arg(i);
        PerfilServidor& p = c.perfis[i];
        // The second profile is another account on the first profile's host:
        // its host, port and TLS default to those of the first.
        const bool herda = i == 1 && !l.Opcional(grupo + QStringLiteral("Host"));
        if (herda) {
            // Copies the whole profile; the user, password and company folder that came along are
            // overwritten below. Porta and Tls of Perfil1 are read only when it has its own Host.
            p = c.perfis[0];
        } else {
            p.host = l.Texto(grupo + QStringLiteral("Host")).trimmed();
            p.porta =
                static_cast<quint16>(l.Inteiro(grupo + QStringLiteral("Porta"), 21, 1, 65535));
            p.tls = l.Tls(grupo + QStringLiteral("Tls"));
        }
        p.usuario = l.Texto(grupo + QStringLiteral("Usuario"));
        // The account is the profile's own, even when the host is inherited.
        p.senhaFtp = l.Opcional(grupo + QStringLiteral("SenhaFtp"));
        // The general password may be missing as long as every profile has its own; an empty one
        // in a profile counts as its own.
        if (!p.senhaFtp && !senhaGeral)
            throw ErroConfiguracao(arquivo, QStringLiteral("Geral/SenhaFtp"));
        p.empresaNaPastaInicial = l.PastaEmpresa(grupo + QStringLiteral("PastaEmpresa"));
    }
    return c;
}

// `perfil` must be 0 to 2, as the index is not checked. A profile's own password wins even when it
// is empty.
QString Configuracao::SenhaFtpDoPerfil(int perfil) const {
    return perfis[perfil].senhaFtp.value_or(senhaFtp);
}

// In order of preference: the program's folder comes before the user's configuration folder.
QStringList Configuracao::LugaresPadrao() {
    return {QCoreApplication::applicationDirPath() + QStringLiteral("/ftpzev.ini"),
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                QStringLiteral("/ZEV/ftpzev.ini")};
}

Configuracao Configuracao::CarregaPadrao() {
    QStringList lugares = LugaresPadrao();
    for (const QString& l : lugares) {
        // The first file that exists decides: if it is faulty, the exception goes to the caller
        // and the next place is not tried.
        if (QFileInfo(l).isFile())
            return Carrega(l);
    }
    for (QString& l : lugares)
        l = QDir::toNativeSeparators(QFileInfo(l).absoluteFilePath());
    throw ErroConfiguracao(lugares);
}

} // namespace zev
