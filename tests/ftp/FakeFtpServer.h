#pragma once
// A scripted FTP server on 127.0.0.1 for the replies no real server gives on
// demand: malformed or split replies, a foreign PASV address, stalls, dropped
// connections. Each accepted session runs the test's script on a thread of its
// own; every wait is bounded, and the destructor ends a stalled script.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zev::test {

class FakeSession {
public:
    FakeSession(int control, const std::atomic<bool>& stop, std::vector<std::string>& commands,
                std::mutex& lock);
    ~FakeSession();
    FakeSession(const FakeSession&) = delete;
    FakeSession& operator=(const FakeSession&) = delete;

    void Raw(std::string_view bytes);  // exactly these bytes
    void Reply(std::string_view line); // the line and CR LF
    std::string Command();             // next command line; "" when the client left
    // Reads commands, answering each with `reply`, until one starts with `verb`
    // (which is returned unanswered).
    std::string Until(std::string_view verb, std::string_view reply = "200 OK");
    // Greeting, USER 331, PASS 230, FEAT (the given lines), TYPE I and the NOOP
    // the client sends with it.
    void Login(const std::vector<std::string>& features = {});

    std::uint16_t ListenForData(); // a passive port on 127.0.0.1
    bool AcceptData();             // false when no connection came
    void SendData(std::string_view bytes);
    // Sends `chunk` again and again without a pause until the client closes the
    // data connection (true) or the server's patience or the server ends (false).
    bool StreamData(std::string_view chunk);
    std::string ReceiveData(std::size_t atMost = SIZE_MAX); // until EOF or atMost bytes
    void CloseData();                                       // orderly close (FIN)
    void ResetData();                                       // abortive close (RST)
    void Drop();                                            // closes the control connection
    void Stall(); // silent until the client hangs up or the server is destroyed
    // Sends `bytes` one at a time, `gap` apart, on the control or the data
    // connection: true once all went, false when the client hung up first.
    bool DripReply(std::string_view bytes, std::chrono::milliseconds gap);
    bool DripData(std::string_view bytes, std::chrono::milliseconds gap);

private:
    bool WaitReadable(int fd);
    bool Drip(int fd, std::string_view bytes, std::chrono::milliseconds gap);

    int control_;
    int dataListener_ = -1;
    int data_ = -1;
    const std::atomic<bool>& stop_;
    std::vector<std::string>& commands_;
    std::mutex& lock_;
    std::string pending_;
};

class FakeFtpServer {
public:
    using Script = std::function<void(FakeSession&, int sessionIndex)>;

    explicit FakeFtpServer(Script script, int sessions = 1);
    ~FakeFtpServer();
    FakeFtpServer(const FakeFtpServer&) = delete;
    FakeFtpServer& operator=(const FakeFtpServer&) = delete;

    std::uint16_t port() const { return port_; }
    std::vector<std::string> Commands() const; // every command received so far

private:
    void Serve(int sessions);

    Script script_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex lock_;
    std::vector<std::string> commands_;
    std::thread thread_;
};

} // namespace zev::test
