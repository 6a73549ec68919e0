/*
 * Trims, reverses and pads UTF-8 text by whole characters, and formats and reads numbers, sizes,
 * times and dates. Caracteres and Prefixo do the splitting for the text functions. FormataNumero
 * builds the decimal text with dots for thousands and a comma for decimals; ArredondaInteiro and
 * QtdeBytes call it and then strip or swap those separators. Whole-number text goes through
 * ConverteInteiro, which throws ErroConversao when it cannot be read. No state is kept between
 * calls.
 */
#include "Funcoes.h"

#include "DateTime.h"
#include "Plataforma.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace zev {
namespace {

// Length of the UTF-8 sequence that starts with byte b; a stray byte counts
// as a character of its own so that malformed text still splits somewhere.
std::size_t TamanhoSequencia(unsigned char b) {
    if (b < 0xC0) {
        return 1;
    }
    if (b < 0xE0) {
        return 2;
    }
    if (b < 0xF0) {
        return 3;
    }
    // Bytes from 0xF8 up, which start no valid sequence, also land here; callers shorten the
    // length at the first byte that is not a continuation.
    return 4;
}

// The text split into its characters (each a UTF-8 slice).
std::vector<std::string_view> Caracteres(std::string_view texto) {
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < texto.size();) {
        std::size_t n = TamanhoSequencia(static_cast<unsigned char>(texto[i]));
        // A sequence cut off by the end of the text keeps just the bytes that are there.
        if (i + n > texto.size()) {
            n = texto.size() - i;
        }
        for (std::size_t k = 1; k < n; ++k) {
            // A broken sequence ends before the first byte that does not continue it: C3 41 gives
            // two slices, C3 and 41. Each slice has at least one byte and none is dropped, so the
            // slices joined give the text back.
            if ((static_cast<unsigned char>(texto[i + k]) & 0xC0) != 0x80) {
                n = k;
                break;
            }
        }
        out.push_back(texto.substr(i, n));
        i += n;
    }
    return out;
}

// The first n characters of the text.
std::string_view Prefixo(std::string_view texto, std::size_t n) {
    // Walks by the same rules as Caracteres but builds no vector. The result is a view into
    // `texto`, and the whole of it when it has fewer than n characters.
    std::size_t i = 0;
    for (std::size_t c = 0; c < n && i < texto.size(); ++c) {
        std::size_t t = TamanhoSequencia(static_cast<unsigned char>(texto[i]));
        std::size_t k = 1;
        while (k < t && i + k < texto.size() &&
               (static_cast<unsigned char>(texto[i + k]) & 0xC0) == 0x80) {
            ++k;
        }
        i += k;
    }
    return texto.substr(0, i);
}

// Expects a valid code point, as nothing is checked. U+00E7 takes the second branch: 0xE7 >> 6 is
// 3, giving C3, and the low six bits are 0x27, giving A7.
std::string Utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// The digits of a non-negative finite magnitude as the rounding rule sees them:
// nearest at 17 decimals below 10, at 18 significant digits from 10 up.
// Returns the integer digits and the decimal digits separately.
void DigitosExatos(double m, std::string& inteiros, std::string& decimais) {
    char buf[64];
    if (m < 10.0) {
        std::snprintf(buf, sizeof buf, "%.17f", m);
        std::string_view s(buf);
        const auto ponto = s.find('.');
        inteiros = std::string(s.substr(0, ponto));
        decimais = std::string(s.substr(ponto + 1));
        return;
    }
    std::snprintf(buf, sizeof buf, "%.17e", m);
    std::string_view s(buf);
    const auto e = s.find('e');
    std::string mantissa;
    for (char c : s.substr(0, e)) {
        if (c != '.') {
            mantissa += c;
        }
    }
    // For 1234.5 the buffer is "1.23450000000000000e+03": exponent 3 means four integer digits,
    // "1234", and the other 14 digits are decimals. The exponent is at least 1 here, because
    // smaller magnitudes returned above.
    const int expoente = std::atoi(std::string(s.substr(e + 1)).c_str());
    // mantissa holds 18 digits d0 d1 ... with the point after d(expoente).
    const std::size_t nInteiros = static_cast<std::size_t>(expoente) + 1;
    // From 1e17 up the 18 digits are all integer digits; zeros fill the places beyond them, three
    // of them for 1e20.
    if (mantissa.size() <= nInteiros) {
        inteiros = mantissa + std::string(nInteiros - mantissa.size(), '0');
        decimais.clear();
    } else {
        inteiros = mantissa.substr(0, nInteiros);
        decimais = mantissa.substr(nInteiros);
    }
}

// Adds one unit in the last place of a digit string, carrying leftwards.
void SomaUm(std::string& digitos) {
    for (std::size_t i = digitos.size(); i-- > 0;) {
        if (digitos[i] == '9') {
            digitos[i] = '0';
        } else {
            ++digitos[i];
            return;
        }
    }
    // Reached when every digit was 9: "999" became "000" and now turns into "1000", one digit
    // longer.
    digitos.insert(digitos.begin(), '1');
}

// Whole-number text as the runtime's integer conversion reads it: optional
// leading spaces, an optional sign, then decimal digits only.
std::optional<std::int32_t> LeInteiro(std::string_view texto) {
    std::size_t i = 0;
    while (i < texto.size() && texto[i] == ' ') {
        ++i;
    }
    bool negativo = false;
    if (i < texto.size() && (texto[i] == '+' || texto[i] == '-')) {
        negativo = texto[i] == '-';
        ++i;
    }
    // Blank text or a lone sign holds no number. Trailing spaces are not skipped and fail in the
    // loop below.
    if (i == texto.size()) {
        return std::nullopt;
    }
    std::int64_t valor = 0;
    for (; i < texto.size(); ++i) {
        const char c = texto[i];
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        valor = valor * 10 + (c - '0');
        // Checked at each digit so that a long text cannot overflow the 64-bit value. The extra 1
        // lets 2147483648 through for the negative case; without a minus sign the range check
        // below refuses it.
        if (valor > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) {
            return std::nullopt;
        }
    }
    if (negativo) {
        valor = -valor;
    }
    if (valor > std::numeric_limits<std::int32_t>::max() ||
        valor < std::numeric_limits<std::int32_t>::min()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(valor);
}

std::int32_t ConverteInteiro(std::string_view texto) {
    const auto valor = LeInteiro(texto);
    if (!valor) {
        throw ErroConversao(std::string(texto));
    }
    return *valor;
}

std::string DoisDigitos(int v) {
    return Zeros(std::to_string(v), 2);
}

} // namespace

// The base class is initialised before texto_, so the message has copied the text before it is
// moved.
ErroConversao::ErroConversao(std::string texto)
    : std::runtime_error("'" + texto + "' is not a valid integer value"), texto_(std::move(texto)) {
}

std::string AparaTexto(std::string_view texto, char32_t ch, int modo) {
    if (ch < 0x80) {
        // A character below 128 is a single byte that is never part of another
        // character, so removing such bytes removes exactly those characters:
        // no split into characters is needed (a listing trims every name).
        const char c = static_cast<char>(ch);
        // The cut to kTextoCurto characters comes before trimming, so characters past the limit do
        // not move up into the room that trimming makes.
        std::string_view p = Prefixo(texto, kTextoCurto);
        if (modo != kAparaInicio) {
            while (!p.empty() && p.back() == c) {
                p.remove_suffix(1);
            }
        }
        if (modo != kAparaFim) {
            while (!p.empty() && p.front() == c) {
                p.remove_prefix(1);
            }
        }
        // For kAparaTodos both ends are already trimmed here; the loop below removes the
        // occurrences left in the middle.
        if (modo != kAparaTodos) {
            return std::string(p);
        }
        std::string out;
        out.reserve(p.size());
        for (const char x : p) {
            if (x != c) {
                out += x;
            }
        }
        return out;
    }
    const auto partes = Caracteres(Prefixo(texto, kTextoCurto));
    if (partes.empty()) {
        return {};
    }
    // Each slice is compared with the encoded bytes of `ch`, so a character matches only as a
    // whole.
    const std::string alvo = Utf8(ch);
    std::size_t ini = 0;
    std::size_t fim = partes.size();
    if (modo != kAparaInicio) {
        while (fim > ini && partes[fim - 1] == alvo) {
            --fim;
        }
    }
    if (modo != kAparaFim) {
        while (ini < fim && partes[ini] == alvo) {
            ++ini;
        }
    }
    std::string out;
    for (std::size_t i = ini; i < fim; ++i) {
        if (modo == kAparaTodos && partes[i] == alvo) {
            continue;
        }
        out += partes[i];
    }
    return out;
}

// Only spaces are removed; tabs and other control characters stay.
std::string Apara(std::string_view texto) {
    return AparaTexto(texto, U' ', kAparaAmbos);
}

std::string AparaDireita(std::string_view texto) {
    return AparaTexto(texto, U' ', kAparaFim);
}

std::string Inverte(std::string_view texto) {
    // Reversing slices instead of bytes keeps the bytes of an accented letter in order.
    const auto partes = Caracteres(Prefixo(texto, kTextoCurto));
    std::string out;
    out.reserve(texto.size());
    for (auto it = partes.rbegin(); it != partes.rend(); ++it) {
        out += *it;
    }
    return out;
}

// Works on digit text, not on arithmetic. For 999.5 with no decimals, the digits are "999" and
// "5...", the first digit cut off raises "999" to "1000", and the grouping gives "1.000".
std::string FormataNumero(unsigned decimais, double x) {
    const std::string sinal = x < 0 ? "-" : "";
    const double m = std::fabs(x);
    if (!std::isfinite(m)) {
        // Never a byte count, rate or percentage; shown plainly.
        return sinal + (std::isnan(m) ? "NAN" : "INF");
    }
    // Every digit past the 17th decimal is 0, so beyond the 255 characters the
    // result keeps, more decimals change nothing: no need to build them.
    decimais = std::min<unsigned>(decimais, kTextoCurto);
    std::string inteiros;
    std::string fracao;
    DigitosExatos(m, inteiros, fracao);
    // Guarantees one digit beyond the decimals kept, since the rounding test reads
    // fracao[decimais] even when the number has no decimals left.
    if (fracao.size() < decimais + 1) {
        fracao.append(decimais + 1 - fracao.size(), '0');
    }
    // Halves away from zero: cut after the decimals, raise the last kept digit
    // when the first one cut off is 5 or more.
    std::string digitos = inteiros + fracao.substr(0, decimais);
    if (fracao[decimais] >= '5') {
        SomaUm(digitos);
    }
    // Counted again from the end, because a carry may have added an integer digit.
    const std::size_t nInteiros = digitos.size() - decimais;
    const std::string_view parteInteira(digitos.data(), nInteiros);

    std::string out = sinal;
    for (std::size_t i = 0; i < nInteiros; ++i) {
        // A dot goes wherever the digits still to come are a multiple of three: 1234567 gets one
        // before the 2 and one before the 5.
        if (i > 0 && (nInteiros - i) % 3 == 0) {
            out += '.';
        }
        out += parteInteira[i];
    }
    if (decimais > 0) {
        out += ',';
        out.append(digitos, nInteiros, decimais);
    }
    if (out.size() > kTextoCurto) {
        // The text is plain ASCII here, so cutting bytes cuts characters.
        out.resize(kTextoCurto);
    }
    return out;
}

bool Vazio(std::string_view texto) {
    // Text made only of spaces counts as empty, while a tab does not.
    return AparaDireita(texto).empty();
}

// std::string converts both to string_view and to std::optional<std::string>; without this exact
// match such a call would be ambiguous.
bool Vazio(const std::string& texto) {
    return Vazio(std::string_view(texto));
}

bool Vazio(const char* texto) {
    // The null test must come first: building a string_view from a null pointer is undefined.
    return texto == nullptr || Vazio(std::string_view(texto));
}

bool Vazio(std::nullptr_t) {
    return true;
}

bool Vazio(std::nullopt_t) {
    return true;
}

bool Vazio(std::monostate) {
    return true;
}

bool Vazio(const std::optional<std::string>& texto) {
    return !texto || Vazio(std::string_view(*texto));
}

// Rounds the magnitude with halves going up, so 2.5 and -2.5 both give 3. The thousands dots are
// removed before reading the digits back; a result above the 32-bit range, a NaN or an infinity
// throws ErroConversao.
std::int32_t ArredondaInteiro(double x) {
    std::string digitos;
    for (char c : FormataNumero(0, std::fabs(x))) {
        if (c != '.') {
            digitos += c;
        }
    }
    return ConverteInteiro(digitos);
}

// Pads to exactly n characters after dropping spaces and control bytes at both ends. "7" with n =
// 2 becomes "007" and keeps "07"; longer text loses its left part, so "123" gives "23".
std::string Zeros(std::string_view texto, std::uint8_t n) {
    std::size_t ini = 0;
    std::size_t fim = texto.size();
    while (ini < fim && static_cast<unsigned char>(texto[ini]) <= 32) {
        ++ini;
    }
    while (fim > ini && static_cast<unsigned char>(texto[fim - 1]) <= 32) {
        --fim;
    }
    const std::string tudo = std::string(n, '0') + std::string(texto.substr(ini, fim - ini));
    const auto partes = Caracteres(tudo);
    std::string out;
    // The n zeros put in front ensure at least n characters, so the subtraction cannot wrap.
    for (std::size_t i = partes.size() - n; i < partes.size(); ++i) {
        out += partes[i];
    }
    return out;
}

double Arredonda2(double v) {
    // The product is rounded to a double before it is rounded to a whole
    // number; that intermediate rounding decides cases such as 2.675.
    volatile double p = v * 100.0;
    const int modo = std::fegetround();
    // nearbyint follows the thread's rounding mode, so it is set to nearest, halves to even, and
    // then restored: 0.125 gives 12.5, then 12, then 0.12.
    std::fesetround(FE_TONEAREST);
    const double inteiro = std::nearbyint(p);
    std::fesetround(modo);
    return inteiro / 100.0;
}

std::string QtdeBytes(double bytes) {
    std::string digitos;
    const char* unidade;
    if (bytes < 1024) {
        digitos = FormataNumero(0, bytes);
        unidade = "Bytes";
    } else {
        const double k = Arredonda2(bytes / 1024);
        digitos = FormataNumero(0, k);
        unidade = "KBytes";
        // Tests the rounded value, so 1048575 bytes, which round to 1024 KB, already show as "1.00
        // MBytes". There is no larger unit: 5 GB becomes "5120.00 MBytes".
        if (k >= 1024) {
            digitos = FormataNumero(2, Arredonda2(k / 1024));
            unidade = "MBytes";
        }
    }
    std::string out;
    // Turns FormataNumero's "5.120,00" into "5120.00": thousands dots go and the comma becomes the
    // decimal point.
    for (char c : digitos) {
        if (c == '.') {
            continue;
        }
        out += c == ',' ? '.' : c;
    }
    return out + " " + unidade;
}

std::int32_t Hora_Seg(std::string_view relogio) {
    const auto p1 = relogio.find(':');
    const std::string_view horas = relogio.substr(0, p1);
    std::string_view minutos;
    std::string_view segundos;
    if (p1 != std::string_view::npos) {
        const auto p2 = relogio.find(':', p1 + 1);
        minutos = relogio.substr(p1 + 1, p2 == std::string_view::npos ? p2 : p2 - p1 - 1);
        if (p2 != std::string_view::npos) {
            const auto p3 = relogio.find(':', p2 + 1);
            // With no third colon only two characters are taken, so "01:02:03.5" reads its seconds
            // as "03" and gives 3723.
            segundos = p3 == std::string_view::npos ? relogio.substr(p2 + 1, 2)
                                                    : relogio.substr(p2 + 1, p3 - p2 - 1);
        }
    }
    // All three parts are required: "1:30" leaves the seconds empty and throws ErroConversao.
    // Ranges are not checked, so 90 minutes count as 5400 seconds.
    const std::int64_t h = ConverteInteiro(horas);
    const std::int64_t m = ConverteInteiro(minutos);
    const std::int64_t s = ConverteInteiro(segundos);
    return static_cast<std::int32_t>(h * 3600 + m * 60 + s);
}

// Negative input counts as zero. 3723 gives 1 hour with 123 left, then 2 minutes and 3 seconds:
// "01:02:03".
std::string Seg_Hora(std::int32_t segundos) {
    if (segundos < 0) {
        segundos = 0;
    }
    const std::int32_t h = segundos / 3600;
    const std::int32_t resto = segundos - h * 3600;
    const std::int32_t m = resto / 60;
    const std::int32_t s = resto - m * 60;
    return DoisDigitos(h) + ":" + DoisDigitos(m) + ":" + DoisDigitos(s);
}

CarimboLocalTexto CarimboLocal(const CarimboArquivo& c) {
    CarimboLocalTexto t;
    t.data = DoisDigitos(c.dia) + "/" + DoisDigitos(c.mes) + "/" + Zeros(std::to_string(c.ano), 4);
    // The local time is shown without seconds, unlike the remote one.
    t.hora = DoisDigitos(c.hora) + ":" + DoisDigitos(c.minuto);
    t.tamanho = c.tamanho;
    return t;
}

CarimboRemotoTexto CarimboRemoto(const DateTime& d) {
    // An invalid date gives a default-built result instead of formatted numbers.
    if (!d.Valid()) {
        return {};
    }
    char data[32];
    char hora[32];
    // The widths here are minimums, so a longer number is printed whole, where Zeros would cut it.
    std::snprintf(data, sizeof data, "%02d/%02d/%04d", d.day, d.month, d.year);
    std::snprintf(hora, sizeof hora, "%02d:%02d:%02d", d.hour, d.minute, d.second);
    return {data, hora};
}

} // namespace zev
