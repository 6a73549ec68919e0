// libFuzzer target: the listing parsers (MLSD, Unix "ls -l", Windows/IIS).
// Checks that they never throw, that every entry has a name taken byte for byte
// from the input, and that sizes and dates are sane.

#include "Parsers.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace zev::ftp;

namespace {

void Check(const ListEntry& e, std::string_view input) {
    if (e.FileName.empty() || e.Size < -1) {
        std::abort();
    }
    if (e.FileName != "." && e.FileName != ".." &&
        input.find(e.FileName) == std::string_view::npos) {
        std::abort();
    }
    const DateTime& d = e.ModifiedDate;
    if (d != DateTime{} && !d.Valid()) {
        std::abort();
    }
    if (d.hour < 0 || d.hour > 23 || d.minute < 0 || d.minute > 59 || d.second < 0 ||
        d.second > 60) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const DateTime now{2026, 1, 1, 0, 30, 0};
    for (const bool mlsd : {false, true}) {
        for (const auto& e : ParseListing(input, mlsd, now)) {
            Check(e, input);
        }
    }
    if (auto e = ParseListLine(input, now)) {
        Check(*e, input);
    }
    if (auto e = ParseMlsdLine(input)) {
        Check(*e, input);
    }
    return 0;
}
