// libFuzzer target: the control-connection reply reader and the reply-text parsers.
// Checks that cutting the stream into other pieces changes nothing, and that every
// reply has a valid code.

#include "FtpError.h"
#include "Parsers.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using namespace zev::ftp;

namespace {

// The replies and errors of a stream fed in pieces of the given sizes (cycled).
std::vector<std::string> Events(std::string_view stream, const std::vector<std::size_t>& pieces) {
    ReplyReader reader;
    std::vector<std::string> events;
    std::size_t pos = 0;
    std::size_t k = 0;
    while (pos < stream.size()) {
        const std::size_t n = pieces[k++ % pieces.size()];
        reader.Feed(stream.substr(pos, n));
        pos += n;
        for (;;) {
            try {
                auto reply = reader.Next();
                if (!reply) {
                    break;
                }
                if (reply->code < 100 || reply->code > 599) {
                    std::abort();
                }
                ParsePwdReply(reply->text);
                ParsePasvReply(reply->text);
                ParseEpsvReply(reply->text);
                ParseSizeReply(reply->text);
                ParseFeatReply(reply->text);
                events.push_back(std::to_string(reply->code) + ":" + reply->text);
            } catch (const FtpError& e) {
                if (e.kind() != FtpError::Kind::Protocol) {
                    std::abort();
                }
                events.push_back("error");
            }
        }
    }
    return events;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    // The first byte chooses how the rest is cut.
    const std::size_t cut = data[0] % 7 + 1;
    const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);

    const auto whole = Events(stream, {stream.size() + 1});
    const auto pieces = Events(stream, {cut, 1, cut * 3});
    // The size limits trip at different moments depending on the cuts: compare
    // only streams well below them.
    if (stream.size() < ReplyReader::kMaxLine && whole != pieces) {
        std::abort();
    }

    // The text parsers on the raw bytes too.
    ParsePwdReply(stream);
    ParsePasvReply(stream);
    ParseEpsvReply(stream);
    ParseSizeReply(stream);
    ParseFeatReply(stream);
    return 0;
}
