#pragma once
// HTTP(S) requests on libcurl.
//
// Transfers run on one worker thread; every completion is delivered on the main thread, at the
// frame start of a later frame (through MainThread), never inside the call that sent it.
//
//     HttpClient::Shared().Send(request, [](const HttpResponse& r) { ... });
//     HttpResponse r = co_await HttpClient::Shared().Fetch(std::move(request));   // in a staged routine
//
// Build the request as a named local before co_await: g++ 12 destroys a braced temporary in a
// co_await operand twice.
//
// Safety rules that callers cannot switch off: only http and https; TLS peers are verified
// against the system's certificate store; a redirect is followed only to the same host and
// never from https down to http (anything else completes with RedirectRefused and the 3xx
// response); response bodies are capped.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Routine.h"

namespace engine {

enum class HttpError : std::uint8_t {
    None,            // an HTTP answer arrived (any status)
    InvalidRequest,  // not an http(s) URL, an unknown method
    Resolve,         // the host name did not resolve
    Connect,         // the connection was refused or unreachable
    Timeout,         // the connect or the total timeout ran out
    Tls,             // certificate verification or the TLS handshake failed
    RedirectRefused, // a redirect to another host, or from https to http, or too many
    TooLarge,        // the body exceeded maxResponseBytes
    Network,         // any other transfer failure
};

const char* HttpErrorName(HttpError error);

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method = "GET";  // GET, HEAD, POST, PUT, PATCH, DELETE
    std::string url{};
    HttpHeaders headers{};
    std::string body{};
    double connectTimeout = 10;  // [seconds]
    double timeout = 30;         // [seconds] the whole exchange, redirects included
    std::size_t maxResponseBytes = 8u << 20;
    int maxRedirects = 5;
};

struct HttpResponse {
    HttpError error = HttpError::None;
    std::string errorText;  // empty when error is None
    long status = 0;        // the last HTTP status received, 0 when none arrived
    HttpHeaders headers;    // of the last response, in arrival order
    std::string body;
    std::string url;        // the URL that answered (after followed redirects)

    // An HTTP answer with a 2xx status.
    bool ok() const { return error == HttpError::None && status >= 200 && status < 300; }
    // Case-insensitive; empty when absent.
    std::string Header(std::string_view name) const;
};

namespace detail {
struct HttpWait {
    bool done = false;
    HttpResponse response;
};
}  // namespace detail

class HttpClient;

// What Fetch returns: co_await it in a staged routine to get the response. Destroying it before
// the answer (the routine's owner went away) cancels the request.
class HttpAwaiter {
public:
    HttpAwaiter(HttpClient& client, std::uint64_t id, std::shared_ptr<detail::HttpWait> wait)
        : client_(&client), id_(id), wait_(std::move(wait)) {}
    HttpAwaiter(HttpAwaiter&& o) noexcept : client_(o.client_), id_(o.id_), wait_(std::move(o.wait_)) { o.id_ = 0; }
    HttpAwaiter(const HttpAwaiter&) = delete;
    HttpAwaiter& operator=(const HttpAwaiter&) = delete;
    HttpAwaiter& operator=(HttpAwaiter&&) = delete;
    ~HttpAwaiter();

    bool await_ready() const { return wait_->done; }
    void await_suspend(Routine::Handle h) const;
    HttpResponse await_resume() const { return std::move(wait_->response); }

private:
    HttpClient* client_;
    std::uint64_t id_;
    std::shared_ptr<detail::HttpWait> wait_;
};

class HttpClient {
public:
    using RequestId = std::uint64_t;
    using Completion = std::function<void(const HttpResponse&)>;

    // The process-wide client; its worker starts with the first request.
    static HttpClient& Shared();

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Main thread. `done` runs on the main thread exactly once, unless the request is cancelled.
    RequestId Send(HttpRequest request, Completion done);
    HttpAwaiter Fetch(HttpRequest request);

    // The completion of a cancelled request never runs. Unknown or finished ids are ignored.
    void Cancel(RequestId id);
    void CancelAll();
    // Sent and neither completed nor cancelled.
    std::size_t InFlight() const;
    // Main thread. Blocks until every transfer sent so far has ended on the worker (its completion
    // is queued for the next frame start) or was cancelled, at most `maxSeconds`; false when some
    // are still running then. The headless runner calls it before each frame, so that an answer
    // lands on the frame after its request however fast the run goes.
    bool AwaitTransfers(double maxSeconds);

private:
    struct State;
    void EnsureWorker();

    std::shared_ptr<State> state_;
    std::thread worker_;
    std::atomic<RequestId> nextId_{1};
};

}  // namespace engine
