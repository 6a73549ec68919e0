#pragma once
// The settings line of the firm's own login password, as the password tool
// makes it: "SenhaInterna=<SenhaHash line>". The password is taken as the login
// takes it, upper-cased and trimmed, so the hash is of the same form.

#include <stdexcept>
#include <string>
#include <string_view>

namespace zev {

// A password that is blank once trimmed: no line is made of it.
class SenhaInternaVazia : public std::invalid_argument {
public:
    SenhaInternaVazia() : std::invalid_argument("the password is blank") {}
};

// The password as the login field and the login leave it.
std::string FormaSenhaInterna(std::string_view digitada);

// Whether two typings are the same password once in that form.
bool SenhasInternasIguais(std::string_view primeira, std::string_view segunda);

// The line to paste into the settings file, with a fresh salt each time.
// Throws SenhaInternaVazia for a blank password, and std::runtime_error when
// the system gives no random bytes.
std::string LinhaSenhaInterna(std::string_view digitada);

} // namespace zev
