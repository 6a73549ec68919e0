#include "ControlConnection.h"

#include "FtpError.h"

namespace zev::ftp {

void ControlConnection::Send(std::string_view line) {
    SendTogether({line});
}

void ControlConnection::SendTogether(std::initializer_list<std::string_view> lines) {
    std::string wire;
    for (std::string_view line : lines) {
        wire.append(line);
        wire.append("\r\n");
    }
    try {
        channel_.WriteAll(wire.data(), wire.size());
    } catch (...) {
        // Part of the line may have gone: nothing read later can be matched
        // to what was sent.
        halfSent_ = true;
        throw;
    }
    owed_ += static_cast<int>(lines.size());
}

Reply ControlConnection::ReadReply() {
    // Bytes arriving one by one must not keep the wait alive: a reply as a whole
    // has the idle limit, counted from the moment it is awaited.
    Reactor::DeadlineScope limit(reactor_, reactor_.IdleLimit());
    Channel::KeepOpenOnCancel keep(channel_);
    char buffer[4096];
    for (;;) {
        if (auto reply = reader_.Next()) {
            if (reply->code >= 200 && owed_ > 0)
                --owed_;
            return *reply;
        }
        const std::size_t n = channel_.ReadSome(buffer, sizeof buffer);
        if (n == 0)
            throw FtpError(FtpError::Kind::Connection, "the server closed the connection");
        reader_.Feed(std::string_view(buffer, n));
    }
}

std::optional<Reply> ControlConnection::ReadReplyWithin(Reactor::Clock::duration wait) {
    Reactor::DeadlineScope limit(reactor_, wait);
    Channel::KeepOpenPastDeadline keep(channel_);
    try {
        return ReadReply();
    } catch (const FtpError& e) {
        if (e.kind() != FtpError::Kind::Timeout || !channel_.IsOpen() || reactor_.CancelRequested())
            throw;
        return std::nullopt;
    }
}

Reply ControlConnection::Command(std::string_view line) {
    Send(line);
    return ReadReply();
}

} // namespace zev::ftp
