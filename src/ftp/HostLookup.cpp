#include "HostLookup.h"

#include "FtpError.h"

#include <asio/executor_work_guard.hpp>
#include <asio/post.hpp>

#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace zev::ftp {
namespace {

using Endpoints = asio::ip::tcp::resolver::results_type;

// Shared by the caller and the lookup's thread; outlives whichever ends first.
struct Lookup {
    // Set by the caller when it stops waiting; from then on the thread leaves the
    // reactor alone, which may be gone by the time the answer comes.
    std::mutex lock;
    bool abandoned = false;
    // Written and read on the reactor's thread only.
    bool done = false;
    asio::error_code error;
    Endpoints endpoints;
};

} // namespace

Endpoints HostLookup::Resolve(Reactor& reactor, const std::string& host, std::uint16_t port) {
    auto lookup = std::make_shared<Lookup>();
    asio::io_context& context = reactor.Context();
    // Keeps the reactor's slices waiting instead of returning at once while
    // nothing but the thread is at work.
    auto pending = asio::make_work_guard(context);
    try {
        std::thread([lookup, &context, host, service = std::to_string(port)] {
            asio::io_context own;
            asio::ip::tcp::resolver resolver(own);
            asio::error_code error;
            Endpoints endpoints = resolver.resolve(asio::ip::tcp::v4(), host, service, error);
            std::lock_guard<std::mutex> guard(lookup->lock);
            if (lookup->abandoned)
                return;
            asio::post(context, [lookup, error, endpoints = std::move(endpoints)]() mutable {
                lookup->error = error;
                lookup->endpoints = std::move(endpoints);
                lookup->done = true;
            });
        }).detach();
    } catch (const std::system_error& e) {
        throw FtpError(FtpError::Kind::Connection, "cannot resolve " + host + ": " + e.what());
    }
    reactor.NoteProgress();
    reactor.Await(lookup->done, [&lookup] {
        std::lock_guard<std::mutex> guard(lookup->lock);
        lookup->abandoned = true;
        lookup->done = true; // nothing left to wait for
    });
    if (lookup->error)
        throw FtpError(FtpError::Kind::Connection,
                       "cannot resolve " + host + ": " + lookup->error.message());
    return std::move(lookup->endpoints);
}

} // namespace zev::ftp
