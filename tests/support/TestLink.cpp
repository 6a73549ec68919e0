/*
 * Puts a relay process between a client and a test server and controls its delay, rate and
 * failures. The constructor starts the script and learns two things from it: the range of passive
 * ports and the port clients connect to. The order of use matters: Behind needs those ports to
 * prepare a server's options, and ForwardTo needs the port of the server started with them. Later
 * changes and the counters go through Control, one line out and one line back.
 */
#include "TestLink.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace zev::test {

namespace {

constexpr int kStartMs = 10000;
constexpr int kControlMs = 10000;
constexpr const char* kPython = "/usr/bin/python3";

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

} // namespace

TestLink::TestLink(TestLinkOptions options) {
    // The link and the server use different loopback addresses, which lets both listen on the same
    // passive port numbers.
    const std::vector<std::string> argv{kPython,
                                        "-u",
                                        std::string(ZEV_TEST_SUPPORT_DIR) + "/test_link.py",
                                        "--server",
                                        ServerHost(),
                                        "--listen",
                                        host(),
                                        "--passive-count",
                                        std::to_string(options.passivePortCount),
                                        "--delay",
                                        std::to_string(options.delayMs),
                                        "--rate",
                                        Number(options.mbitPerSecond)};
    process_ = std::make_unique<ChildProcess>(argv, work_.path() / "link.log");
    try {
        // The script reports the passive ports first and the control port second. Both lines are
        // read before either is checked, so the error can quote them together.
        const std::string passive = process_->ReadLine(kStartMs);
        const std::string port = process_->ReadLine(kStartMs);
        if (passive.rfind("PASSIVE ", 0) != 0 || port.rfind("PORT ", 0) != 0)
            throw std::runtime_error("it said \"" + passive + "\", \"" + port + "\"");
        // "PASSIVE " is eight characters long: "PASSIVE 40000-40015" leaves "40000-40015".
        passivePorts_ = passive.substr(8);
        port_ = static_cast<std::uint16_t>(std::stoi(port.substr(5)));
    } catch (const std::exception& e) {
        // A timeout, an unexpected line and an unreadable number all end up here and get the log
        // added, since the log's folder is removed when the constructor throws.
        throw std::runtime_error(std::string("the test link did not start: ") + e.what() + "\n" +
                                 Log());
    }
}

TestLink::~TestLink() = default;

// Overwrites the listening address, passive ports and PASV address the caller may have set; the
// other options pass through unchanged.
PyFtpOptions TestLink::Behind(PyFtpOptions options) const {
    options.bindHost = ServerHost();
    options.passivePorts = passivePorts_;
    options.pasvAddress = host();
    return options;
}

VsftpdOptions TestLink::Behind(VsftpdOptions options) const {
    options.listenAddress = ServerHost();
    options.pasvAddress = host();
    // This server takes the range as two numbers: "40000-40015" splits into 40000 and 40015.
    // Without a dash, npos + 1 wraps to 0 and both ends become the same port.
    const auto dash = passivePorts_.find('-');
    options.passiveMin = static_cast<std::uint16_t>(std::stoi(passivePorts_.substr(0, dash)));
    options.passiveMax = static_cast<std::uint16_t>(std::stoi(passivePorts_.substr(dash + 1)));
    return options;
}

std::string TestLink::Control(const std::string& line) {
    process_->WriteLine(line);
    const std::string answer = process_->ReadLine(kControlMs);
    // A prefix test, not equality: the answer to "stats" carries its figures after the OK, and
    // Counts needs them.
    if (answer.rfind("OK", 0) != 0)
        throw std::runtime_error("the test link refused \"" + line + "\": " + answer);
    return answer;
}

void TestLink::ForwardTo(std::uint16_t serverPort) {
    Control("forward " + std::to_string(serverPort));
}

void TestLink::Delay(int ms) {
    Control("delay " + std::to_string(ms));
}

void TestLink::Rate(double mbitPerSecond) {
    Control("rate " + Number(mbitPerSecond));
}

void TestLink::CutAfter(std::int64_t bytes) {
    Control("cut-after " + std::to_string(bytes));
}

void TestLink::Cut() {
    Control("cut");
}

void TestLink::Refuse(int ms) {
    // The script is sent seconds: 1500 ms goes out as "1.500". Dividing by 1000.0 keeps the
    // fraction that an integer division would drop.
    Control("refuse " + Number(ms / 1000.0));
}

void TestLink::Stall(bool on) {
    Control(on ? "stall on" : "stall off");
}

TestLinkCounts TestLink::Counts() {
    // Dropping the two characters of "OK" leaves words such as "control=1 data=2".
    std::istringstream words(Control("stats").substr(2));
    // Maps each name in the answer to the member that holds it; a new counter needs an entry here
    // as well as a field.
    const std::map<std::string, std::int64_t TestLinkCounts::*> fields{
        {"control", &TestLinkCounts::controlConnections},
        {"data", &TestLinkCounts::dataConnections},
        {"up", &TestLinkCounts::bytesUp},
        {"down", &TestLinkCounts::bytesDown},
        {"data_up", &TestLinkCounts::dataBytesUp},
        {"data_down", &TestLinkCounts::dataBytesDown},
        {"round_trips", &TestLinkCounts::roundTrips},
        {"cuts", &TestLinkCounts::cuts},
        {"refused", &TestLinkCounts::refused},
        {"open", &TestLinkCounts::open}};
    TestLinkCounts counts;
    for (std::string word; words >> word;) {
        const auto eq = word.find('=');
        const auto field = fields.find(word.substr(0, eq));
        // Words without "=" and unknown names are passed over, and a counter the answer does not
        // mention stays 0.
        if (eq != std::string::npos && field != fields.end())
            counts.*(field->second) = std::stoll(word.substr(eq + 1));
    }
    return counts;
}

void TestLink::ResetCounts() {
    Control("reset");
}

std::string TestLink::Log() const {
    return ReadAll(work_.path() / "link.log");
}

} // namespace zev::test
