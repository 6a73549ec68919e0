// ChildProcess for the Windows build of the tests. A Windows program cannot
// start the Linux test servers itself, so under Wine it asks the process
// broker (tests/windows-platform/process_broker.py, started by
// scripts/test-windows) to start them: the broker connection carries the
// child's stdin and stdout, and closing it stops the child's whole group.

#include "ChildProcess.h"
#include "SocketWin.h"

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace zev::test {

namespace {

constexpr int kConnectMs = 10000;

// The header keeps the members of the POSIX child; the Windows build keeps its
// broker connection beside the object.
std::mutex gLinksMutex;
std::map<const ChildProcess*, std::unique_ptr<SocketWin>> gLinks;

SocketWin* Link(const ChildProcess* p) {
    std::lock_guard lock(gLinksMutex);
    const auto it = gLinks.find(p);
    return it == gLinks.end() ? nullptr : it->second.get();
}

std::string Environment(const char* name) {
    const char* v = std::getenv(name);
    return v == nullptr ? std::string() : std::string(v);
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::filesystem::path& stderrFile) {
    const std::string port = Environment("ZEV_TEST_BROKER_PORT");
    const std::string token = Environment("ZEV_TEST_BROKER_TOKEN");
    if (port.empty() || token.empty()) {
        throw std::runtime_error(
            "cannot start " + argv.at(0) +
            ": on Windows the test servers are started by the process "
            "broker of scripts/test-windows (ZEV_TEST_BROKER_PORT is not set)");
    }
    auto link = std::make_unique<SocketWin>();
    if (!link->Connect(static_cast<std::uint16_t>(std::stoi(port)), kConnectMs)) {
        throw std::runtime_error("the process broker on port " + port + " does not answer");
    }
    std::string request = token + "\n" + std::to_string(argv.size()) + "\n";
    for (const auto& a : argv) {
        request += a + "\n";
    }
    request += stderrFile.string() + "\n";
    link->SendAll(request);
    std::lock_guard lock(gLinksMutex);
    gLinks[this] = std::move(link);
    in_ = 0;
    out_ = 0;
}

ChildProcess::~ChildProcess() {
    Stop();
}

std::string ChildProcess::ReadLine(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    SocketWin* link = Link(this);
    for (;;) {
        const auto lf = pending_.find('\n');
        if (lf != std::string::npos) {
            std::string line = pending_.substr(0, lf);
            pending_.erase(0, lf + 1);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            return line;
        }
        if (out_ < 0 || link == nullptr) {
            throw std::runtime_error("the child process closed its output");
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            throw std::runtime_error("no line from the child process in time");
        }
        bool timedOut = false;
        const std::string got = link->Receive(static_cast<int>(left), timedOut);
        if (timedOut) {
            continue;
        }
        if (got.empty()) {
            out_ = -1;
        }
        pending_ += got;
    }
}

void ChildProcess::WriteLine(std::string_view line) {
    SocketWin* link = Link(this);
    if (link == nullptr) {
        throw std::runtime_error("write to the child process: it was stopped");
    }
    std::string data(line);
    data.push_back('\n');
    link->SendAll(data);
}

bool ChildProcess::Running() {
    SocketWin* link = Link(this);
    // The broker closes the connection when the child ends its output.
    return link != nullptr && out_ >= 0 && !link->PeerClosed();
}

void ChildProcess::Stop() {
    std::unique_ptr<SocketWin> link;
    {
        std::lock_guard lock(gLinksMutex);
        const auto it = gLinks.find(this);
        if (it != gLinks.end()) {
            link = std::move(it->second);
            gLinks.erase(it);
        }
    }
    // Closing the connection makes the broker close the child's stdin and kill
    // its process group.
    link.reset();
    in_ = -1;
    out_ = -1;
}

} // namespace zev::test
