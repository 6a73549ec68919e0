#pragma once
// The control connection: command lines out, RFC 959 replies in.

#include "Channel.h"
#include "Parsers.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace zev::ftp {

class ControlConnection {
public:
    explicit ControlConnection(Reactor& reactor) : reactor_(reactor), channel_(reactor) {}

    Channel& Link() { return channel_; }

    // Sends one command line; the line must already be checked for CR, LF and NUL.
    void Send(std::string_view line);
    // Sends the lines in one write: the server gets each before the reply to
    // the one before it. Each must be checked as for Send.
    void SendTogether(std::initializer_list<std::string_view> lines);
    // The next complete reply; throws Kind::Connection when the server closes, and
    // Kind::Timeout when the whole reply has not come within the idle limit. A
    // cancel leaves the connection open where the reply stood, to be read on.
    Reply ReadReply();
    Reply Command(std::string_view line);
    // The next reply when it comes within `wait`; nullopt when it has not, the
    // connection left open where the reply stood, to be read on later.
    std::optional<Reply> ReadReplyWithin(Reactor::Clock::duration wait);
    // A command the server passed over without a reply: none is owed for it.
    void Forget() {
        if (owed_ > 0)
            --owed_;
    }
    void Close() noexcept { channel_.Close(); }

    // Commands sent whose own reply (not a preliminary 1xx one) has not been
    // read yet.
    int Owed() const { return owed_; }
    // Open, and every command line went whole: the replies owed are still to
    // come, and the stream can be read on from where it stands.
    bool Intact() const { return !halfSent_ && channel_.IsOpen(); }

private:
    Reactor& reactor_;
    Channel channel_;
    ReplyReader reader_;
    int owed_ = 0;
    bool halfSent_ = false;
};

} // namespace zev::ftp
