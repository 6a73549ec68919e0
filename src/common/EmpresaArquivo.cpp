/*
 * Reads, writes and deletes the small file that holds the company code. Each operation first
 * resolves the folder and then the file inside it, because on a drive with "/" separators either
 * may exist under another letter case. Writing turns the code into bytes, puts them in a temporary
 * file and renames that over the real one; reading decodes the bytes and takes the first line that
 * yields a code. Failures come back as false or nullopt.
 */
#include "EmpresaArquivo.h"

#include "Cp1252.h"
#include "Funcoes.h"
#include "RegrasAcesso.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace zev {
namespace {

constexpr std::string_view kPastaEscrita = "ZEVDADOS";
constexpr std::string_view kArquivoEscrita = "FTP.ZEV";
constexpr std::string_view kPastaLeitura = "ZevDados";
constexpr std::string_view kArquivoLeitura = "Ftp.Zev";

fs::path ParaPath(std::string_view utf8) {
    // Going through u8string makes the path read the bytes as UTF-8; a plain char string would be
    // taken in the system's narrow encoding on Windows.
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string NomeUtf8(const fs::path& p) {
    const auto u8 = p.u8string();
    return std::string(u8.begin(), u8.end());
}

// The entry of a folder named like `nome` apart from letter case: the exact
// spelling when it is there, else the first other spelling in name order, else
// `nome` itself. Windows compares names without case on its own; POSIX file
// systems do not, and both spellings of the company file must meet.
fs::path Resolve(const fs::path& pasta, std::string_view nome, bool semCaso) {
    fs::path exato = pasta / ParaPath(nome);
    std::error_code ec;
    // symlink_status does not follow links, so even a link whose target is gone counts as the
    // exact spelling being there.
    if (!semCaso || fs::exists(fs::symlink_status(exato, ec))) {
        return exato;
    }
    const std::string procurado = MaiusculasAscii(nome);
    std::optional<fs::path> achado;
    // A folder that cannot be listed sets ec and ends the loop, and the exact spelling is
    // returned.
    for (fs::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
        const fs::path candidato = it->path();
        // Keeping the smallest name makes the choice independent of the order in which the system
        // lists the folder.
        if (MaiusculasAscii(NomeUtf8(candidato.filename())) == procurado &&
            (!achado || candidato.filename() < achado->filename())) {
            achado = candidato;
        }
    }
    return achado ? *achado : exato;
}

bool GravaBytes(const fs::path& destino, const std::string& bytes) {
#ifdef _WIN32
    std::ofstream out(destino, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // close() flushes what is still buffered, and a failure there marks the stream, so the state
    // is tested only after it.
    return static_cast<bool>(out);
#else
    const int fd = ::open(destino.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    std::size_t feito = 0;
    bool ok = true;
    // write may take fewer bytes than asked, so each turn continues from feito; a call interrupted
    // by a signal is simply repeated.
    while (ok && feito < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + feito, bytes.size() - feito);
        if (n > 0) {
            feito += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            ok = false;
        }
    }
    // On disk before the rename, so a crash leaves the old file or the new one.
    ok = ok && ::fsync(fd) == 0;
    // close stands first so that the descriptor is released even when an earlier step failed; its
    // own failure counts as well.
    return ::close(fd) == 0 && ok;
#endif
}

} // namespace

// The last character of the root sets the separator, and the separator later decides the lookup:
// "/" means names are also matched without regard to case, "\" leaves that to the system.
EmpresaArquivo::EmpresaArquivo(std::string unidade)
    : unidade_(std::move(unidade)),
      separador_(!unidade_.empty() && unidade_.back() == '\\' ? '\\' : '/') {}

std::string EmpresaArquivo::CodigoDoConteudo(std::string_view bytes) {
    // Ctrl+Z ends a text file.
    if (const auto fim = bytes.find('\x1A'); fim != std::string_view::npos) {
        // Everything from the first Ctrl+Z on is ignored, even when a code follows it.
        bytes = bytes.substr(0, fim);
    }
    while (!bytes.empty()) {
        const auto lf = bytes.find('\n');
        const std::string_view linhaBruta = bytes.substr(0, lf);
        bytes = lf == std::string_view::npos ? std::string_view() : bytes.substr(lf + 1);
        // A CR ends nothing by itself: it is dropped, and so is the CR of CR LF.
        std::string linha;
        // A CR inside a line vanishes without splitting it: "12", CR, "34" is read as "1234".
        for (char c : linhaBruta) {
            if (c != '\r') {
                linha += c;
            }
        }
        std::string codigo = CodigoEmpresa(Cp1252ParaUtf8(linha));
        if (!Vazio(codigo)) {
            return codigo;
        }
    }
    return {};
}

std::optional<std::string> EmpresaArquivo::ConteudoDoCodigo(std::string_view codigo) {
    auto bytes = Utf8ParaCp1252(codigo);
    if (!bytes) {
        return std::nullopt;
    }
    return *bytes + "\r\n";
}

std::string EmpresaArquivo::Pasta() const {
    return unidade_ + std::string(kPastaEscrita);
}

std::string EmpresaArquivo::CaminhoEscrita() const {
    return Pasta() + separador_ + std::string(kArquivoEscrita);
}

std::string EmpresaArquivo::CaminhoLeitura() const {
    return unidade_ + std::string(kPastaLeitura) + separador_ + std::string(kArquivoLeitura);
}

bool EmpresaArquivo::PastaExiste() const {
    std::error_code ec;
    const bool semCaso = separador_ == '/';
    return fs::is_directory(Resolve(ParaPath(unidade_), kPastaEscrita, semCaso), ec);
}

bool EmpresaArquivo::Existe() const {
    std::error_code ec;
    const bool semCaso = separador_ == '/';
    const fs::path pasta = Resolve(ParaPath(unidade_), kPastaEscrita, semCaso);
    return fs::is_regular_file(Resolve(pasta, kArquivoEscrita, semCaso), ec);
}

bool EmpresaArquivo::CriaPasta() const {
    if (PastaExiste()) {
        return true;
    }
    std::error_code ec;
    // The error is not looked at: the second PastaExiste decides, so a folder another program
    // created in the meantime counts as success. The first check keeps a folder in another
    // spelling from getting a twin.
    fs::create_directory(ParaPath(Pasta()), ec);
    return PastaExiste();
}

std::optional<std::string> EmpresaArquivo::Le() const {
    const bool semCaso = separador_ == '/';
    const fs::path pasta = Resolve(ParaPath(unidade_), kPastaLeitura, semCaso);
    std::ifstream in(Resolve(pasta, kArquivoLeitura, semCaso), std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reaching the end of the file is normal and does not set bad(). A file without a code thus
    // gives an empty string, distinct from nullopt.
    if (in.bad()) {
        return std::nullopt;
    }
    return CodigoDoConteudo(bytes);
}

bool EmpresaArquivo::Grava(std::string_view codigo) const {
    // Converted before the disk is touched, so a code that CP1252 cannot hold leaves the existing
    // file as it was.
    const auto bytes = ConteudoDoCodigo(codigo);
    if (!bytes) {
        return false;
    }
    const bool semCaso = separador_ == '/';
    const fs::path pasta = Resolve(ParaPath(unidade_), kPastaEscrita, semCaso);
    const fs::path destino = Resolve(pasta, kArquivoEscrita, semCaso);
    fs::path temporario = destino;
    // The temporary stands in the same folder as the target, since a rename cannot move a file
    // across file systems.
    temporario += ".tmp";
    std::error_code ec;
    if (!GravaBytes(temporario, *bytes)) {
        fs::remove(temporario, ec);
        return false;
    }
    fs::rename(temporario, destino, ec);
    if (ec) {
        // Some Windows runtimes refuse to rename over an existing file.
        std::error_code ec2;
        fs::remove(destino, ec2);
        ec.clear();
        fs::rename(temporario, destino, ec);
    }
    if (ec) {
        fs::remove(temporario, ec);
        return false;
    }
    return true;
}

bool EmpresaArquivo::Apaga() const {
    const bool semCaso = separador_ == '/';
    const fs::path pasta = Resolve(ParaPath(unidade_), kPastaLeitura, semCaso);
    const fs::path arquivo = Resolve(pasta, kArquivoLeitura, semCaso);
    std::error_code ec;
    fs::remove(arquivo, ec);
    // Judged by looking again rather than by what remove reported, so a file that was never there
    // also counts as deleted.
    return !fs::exists(fs::symlink_status(arquivo, ec));
}

} // namespace zev
