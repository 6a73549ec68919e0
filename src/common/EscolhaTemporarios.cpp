#include "EscolhaTemporarios.h"

#include "NomesTransferencia.h"
#include "RegrasListagem.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace zev {
namespace {

constexpr std::size_t kNenhum = static_cast<std::size_t>(-1);

// The listing looked up by exact spelling and by the key a server that does
// not tell case apart would use.
class IndiceListagem {
public:
    explicit IndiceListagem(const std::vector<RemotoListado>& listagem) {
        for (std::size_t i = 0; i < listagem.size(); ++i) {
            exato_.emplace(listagem[i].nome, i);
            porChave_[ChaveNoServidor(listagem[i].nome)].push_back(i);
        }
    }

    // The entry a record of `nome` means: the one of exactly that spelling, else
    // the only one of the same key. kNenhum when there is none, and when several
    // other spellings share the key (which of them the send met is unknown).
    std::size_t Acha(const std::string& nome, bool& algum) const {
        algum = false;
        if (const auto it = exato_.find(nome); it != exato_.end()) {
            algum = true;
            return it->second;
        }
        const auto it = porChave_.find(ChaveNoServidor(nome));
        if (it == porChave_.end())
            return kNenhum;
        algum = true;
        return it->second.size() == 1 ? it->second.front() : kNenhum;
    }

private:
    std::unordered_map<std::string, std::size_t> exato_;
    std::unordered_map<std::string, std::vector<std::size_t>> porChave_;
};

bool DaPasta(const FragmentoEnvio& f, const std::string& servidor, const std::string& pasta) {
    return f.servidor == servidor && f.pasta == pasta;
}

} // namespace

std::vector<std::string> NomesAMedir(const RegistroFragmentos& registro,
                                     const std::string& servidor, const std::string& pasta,
                                     const std::vector<RemotoListado>& listagem) {
    const IndiceListagem indice(listagem);
    std::vector<std::string> nomes;
    std::unordered_set<std::size_t> vistos;
    for (const FragmentoEnvio& f : registro.Fragmentos()) {
        if (!DaPasta(f, servidor, pasta))
            continue;
        bool algum = false;
        const std::size_t i = indice.Acha(f.nome, algum);
        if (i != kNenhum && !listagem[i].diretorio && vistos.insert(i).second)
            nomes.push_back(listagem[i].nome);
    }
    return nomes;
}

EscolhaTemporarios EscolheTemporarios(const PedidoTemporarios& pedido,
                                      const RegistroFragmentos& registro) {
    EscolhaTemporarios escolha;
    const std::vector<RemotoListado>& listagem = pedido.listagem;
    const IndiceListagem indice(listagem);
    std::unordered_set<std::string> recusados;
    for (const std::string& r : pedido.recusados)
        recusados.insert(ChaveNoServidor(r));

    std::vector<bool> nosso(listagem.size(), false);
    for (const FragmentoEnvio& f : registro.Fragmentos()) {
        if (!DaPasta(f, pedido.servidor, pedido.pasta))
            continue;
        bool algum = false;
        const std::size_t i = indice.Acha(f.nome, algum);
        if (!algum) {
            escolha.registro.esquecer.push_back(f); // gone
            continue;
        }
        if (i == kNenhum)
            continue; // which spelling holds it is unknown: kept, and left alone
        const RemotoListado& e = listagem[i];
        if (e.diretorio || f.estado == EstadoFragmento::Pretendido) {
            // Whether the server ever took a send that was only intended is
            // unknown: the file is the user's.
            escolha.registro.esquecer.push_back(f);
            continue;
        }
        if (e.tamanho < 0)
            continue; // nothing to compare with: kept, and left alone
        bool mesmo = false;
        if (f.estado == EstadoFragmento::Medido) {
            mesmo = e.tamanho == f.tamanho && (f.hora.empty() || e.hora == f.hora);
            // A time recorded that the server no longer tells proves nothing.
            if (!mesmo && e.tamanho == f.tamanho && e.hora.empty())
                continue;
        } else {
            mesmo = e.tamanho <= f.tamanho;
        }
        escolha.registro.esquecer.push_back(f);
        if (!mesmo)
            continue; // written to since: the user's now
        // Recorded as it is now, under the server's spelling.
        FragmentoEnvio medido = f;
        medido.nome = e.nome;
        medido.tamanho = e.tamanho;
        medido.hora = e.hora;
        medido.estado = EstadoFragmento::Medido;
        medido.anotadoEm = pedido.agora;
        escolha.registro.anotar.push_back(std::move(medido));
        nosso[i] = !recusados.contains(ChaveNoServidor(e.nome));
    }

    std::vector<std::string> ocupados;
    for (std::size_t i = 0; i < listagem.size(); ++i) {
        if (!nosso[i])
            ocupados.push_back(listagem[i].nome);
    }
    ocupados.insert(ocupados.end(), pedido.recusados.begin(), pedido.recusados.end());
    // No file of the batch appends to a name another one renames onto.
    if (pedido.finais.size() > 1)
        ocupados.insert(ocupados.end(), pedido.finais.begin(), pedido.finais.end());
    std::unordered_set<std::string> escolhidos;
    for (const std::string& final : pedido.finais) {
        std::optional<std::string> livre = TemporarioRemotoLivre(final, ocupados);
        if (livre) {
            ocupados.push_back(*livre);
            escolhidos.insert(ChaveNoServidor(*livre));
        }
        escolha.temporarios.push_back(std::move(livre));
    }
    for (std::size_t i = 0; i < listagem.size(); ++i) {
        if (nosso[i] && escolhidos.contains(ChaveNoServidor(listagem[i].nome)))
            escolha.apagar.push_back(listagem[i].nome);
    }
    return escolha;
}

MudancasRegistro IntencoesDeEnvio(const std::string& servidor, const std::string& pasta,
                                  const std::vector<std::string>& temporarios,
                                  const std::vector<std::int64_t>& tamanhosLocais,
                                  std::int64_t agora) {
    MudancasRegistro m;
    for (std::size_t k = 0; k < temporarios.size(); ++k) {
        const std::int64_t tamanho = k < tamanhosLocais.size() ? tamanhosLocais[k] : 0;
        m.anotar.push_back(
            {servidor, pasta, temporarios[k], tamanho, {}, EstadoFragmento::Pretendido, agora});
    }
    return m;
}

MudancasRegistro RegistroAposEnvio(const std::string& servidor, const std::string& pasta,
                                   const std::vector<FimDeEnvio>& fins, std::int64_t agora) {
    MudancasRegistro m;
    for (const FimDeEnvio& fim : fins) {
        FragmentoEnvio f{servidor, pasta, fim.temporario, 0, {}, EstadoFragmento::Medido, agora};
        if (fim.enviado || !fim.aceito) {
            m.esquecer.push_back(std::move(f));
        } else if (fim.medido && fim.tamanho >= 0) {
            f.tamanho = fim.tamanho;
            f.hora = fim.hora;
            m.anotar.push_back(std::move(f));
        } else {
            f.tamanho = fim.tamanhoLocal;
            f.estado = EstadoFragmento::Aceito;
            m.anotar.push_back(std::move(f));
        }
    }
    return m;
}

} // namespace zev
