#pragma once
// The shared text, number, size and time routines every window uses. Texts are
// UTF-8; "characters" are code points, so a cut never splits a UTF-8 sequence.
// No routine keeps state or touches a window.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace zev {

struct CarimboArquivo; // Plataforma.h
struct DateTime;       // DateTime.h

// Longest text the trims, Inverte and FormataNumero work on.
inline constexpr std::size_t kTextoCurto = 255;

// A text that is not a whole number where one was needed. what() reads
// "'<texto>' is not a valid integer value".
class ErroConversao : public std::runtime_error {
public:
    explicit ErroConversao(std::string texto);
    const std::string& Texto() const noexcept { return texto_; }

private:
    std::string texto_;
};

// Modes of AparaTexto.
inline constexpr int kAparaInicio = 0; // leading ch removed
inline constexpr int kAparaFim = 1;    // trailing ch removed
inline constexpr int kAparaAmbos = 2;  // leading and trailing ch removed
inline constexpr int kAparaTodos = 3;  // every ch removed

// Works on the first 255 characters of the text.
std::string AparaTexto(std::string_view texto, char32_t ch, int modo);
// First 255 characters, without leading and trailing spaces (only code 32).
std::string Apara(std::string_view texto);
// First 255 characters, without trailing spaces.
std::string AparaDireita(std::string_view texto);
// First 255 characters in reverse order (by code point).
std::string Inverte(std::string_view texto);

// Brazilian number text: "." between groups of three, "," before the decimals,
// halves away from zero; the sign is taken from x before rounding.
std::string FormataNumero(unsigned decimais, double x);

// Blank test of a loose value: absent, a text (blank when empty or its first
// 255 characters are all spaces) or a number (blank when zero).
bool Vazio(std::string_view texto);
bool Vazio(const std::string& texto);
bool Vazio(const char* texto); // null counts as absent
bool Vazio(std::nullptr_t);
bool Vazio(std::nullopt_t);
bool Vazio(std::monostate);
bool Vazio(const std::optional<std::string>& texto);
template <class T>
requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) bool Vazio(T numero) {
    return numero == 0;
}

// The magnitude of x rounded to a whole number, halves away from zero; the
// sign is dropped. Throws ErroConversao above 2147483647.
std::int32_t ArredondaInteiro(double x);

// N zeros, then the text with its leading and trailing characters of code 32 or
// below removed; the last N characters of that.
std::string Zeros(std::string_view texto, std::uint8_t n);

// v rounded to two decimals, halves to the even neighbour (v * 100 stored as a
// double first).
double Arredonda2(double v);

// Size text of a byte count: "1023 Bytes", "12 KBytes", "1177.38 MBytes".
std::string QtdeBytes(double bytes);

// Seconds since midnight of a clock text "H:M:S" (anything after the seconds is
// ignored). Throws ErroConversao naming the part that is not a whole number.
std::int32_t Hora_Seg(std::string_view relogio);

// "HH:MM:SS"; hours of 100 or more keep their last two digits. A negative
// count gives "00:00:00".
std::string Seg_Hora(std::int32_t segundos);

// Texts of a local file's stamp: "dd/mm/yyyy", "HH:MM" and the size.
struct CarimboLocalTexto {
    std::string data;
    std::string hora;
    std::int64_t tamanho = 0;
};
CarimboLocalTexto CarimboLocal(const CarimboArquivo& carimbo);

// Texts of a listing entry's date: "dd/mm/yyyy" and "HH:MM:SS", as the listing
// gives it (no time-zone change).
struct CarimboRemotoTexto {
    std::string data;
    std::string hora;
};
CarimboRemotoTexto CarimboRemoto(const DateTime& quando);

} // namespace zev
