/*
 * Turns an exception from a failed FTP call into the text the user reads. TextoErroFtp tells the
 * engine's own error from other exceptions by its dynamic type, and Frase supplies the fixed
 * sentence for its kind. Only a refusal by the server gets a second line, with the reply's code
 * and text. No state is kept between calls.
 */
#include "MensagensFtp.h"

#include "FtpError.h"

namespace zev {

namespace {

QString Frase(ftp::FtpError::Kind tipo) {
    using Kind = ftp::FtpError::Kind;
    switch (tipo) {
    case Kind::Reply:
        return QStringLiteral("O servidor recusou a operação.");
    case Kind::Connection:
        return QStringLiteral("O servidor encerrou a conexão.");
    case Kind::Timeout:
        return QStringLiteral("O servidor não respondeu a tempo.");
    case Kind::Cancelled:
        return QStringLiteral("A operação foi cancelada.");
    case Kind::Protocol:
        return QStringLiteral("O servidor enviou uma resposta inválida.");
    case Kind::InvalidName:
        return QStringLiteral("Nome inválido.");
    case Kind::LocalFile:
        return QStringLiteral("Não foi possível ler ou gravar o arquivo local.");
    case Kind::NotConnected:
        return QStringLiteral("Não há conexão com o servidor.");
    case Kind::Tls:
        return QStringLiteral("Não foi possível estabelecer a conexão segura com o servidor.");
    case Kind::Oversized:
        return QStringLiteral("O servidor enviou mais dados do que o tamanho do arquivo.");
    case Kind::HashMismatch:
        return QStringLiteral(
            "O conteúdo do arquivo no servidor não confere com o arquivo enviado.");
    case Kind::NoHash:
        return QStringLiteral("O servidor não oferece a conferência do conteúdo do arquivo, "
                              "exigida pela configuração.");
    }
    // Reached only by a value outside the cases above. With no default label, the compiler can
    // warn when a new Kind has no sentence.
    return QStringLiteral("Erro na comunicação com o servidor.");
}

} // namespace

QString TextoErroFtp(const std::exception& erro) {
    // The pointer form yields null for another type instead of throwing, so other exceptions show
    // their own what().
    const auto* falha = dynamic_cast<const ftp::FtpError*>(&erro);
    if (!falha)
        return QString::fromUtf8(erro.what());
    QString texto = Frase(falha->kind());
    // A refusal carries the server's reply, which says why.
    if (falha->kind() == ftp::FtpError::Kind::Reply) {
        const QString resposta = QString::fromUtf8(falha->what()).trimmed();
        // Code 550 with "No such file" adds the line "550 No such file"; a blank reply adds just
        // "550".
        texto += QStringLiteral("\n") + QString::number(falha->code());
        if (!resposta.isEmpty())
            texto += QLatin1Char(' ') + resposta;
    }
    return texto;
}

} // namespace zev
