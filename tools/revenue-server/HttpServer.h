#pragma once
// A small HTTP/1.1 server that stays up under clients that are slow, many or hostile.
//
// One thread owns every socket (epoll, non-blocking), so a client that trickles its headers
// costs a few hundred bytes and never a thread; only a request read in full goes to the
// workers, through a queue of bounded length. What a client may take is limited:
//
//   - its headers must be in within headerTimeout of their first byte (or of the accept), its
//     body within bodyTimeout of the headers' end, its answer must be taken within
//     writeTimeout, and a kept-alive connection may sit idle for idleTimeout;
//   - headers up to maxHeaderBytes, a body up to maxBodyBytes (Content-Length only);
//   - maxConnections in all and maxPerAddress from one peer address. At the total cap the
//     connection that has waited longest for its headers gives way to the new one (a crowd of
//     stalled clients cannot lock everyone else out); with none such the newcomer is turned
//     away with 503;
//   - queueLength requests waiting for a worker; the next is answered 503 at once.
//
// The answer to every request comes from the handler, on a worker thread.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace revenue {

struct HttpLimits {
    double headerTimeout = 10;  // [seconds]
    double bodyTimeout = 20;    // [seconds]
    double writeTimeout = 20;   // [seconds]
    double idleTimeout = 5;     // [seconds] 0 closes a connection once its answer is out
    int maxConnections = 1024;
    int maxPerAddress = 64;
    int workers = 8;
    int queueLength = 512;
    std::size_t maxHeaderBytes = 16u << 10;
    std::size_t maxBodyBytes = 1u << 20;
};

struct HttpServerRequest {
    std::string_view method;
    std::string_view path;  // without the query
    std::string_view body;
    std::string_view peer;  // the client's address
};

struct HttpServerAnswer {
    int status = 200;
    std::string contentType = "application/json; charset=utf-8";
    std::string body;
    bool dropBody = false;  // send the status line and headers, then close where the body should be
};

struct HttpServerCounts {
    std::uint64_t accepted = 0;
    std::uint64_t refused = 0;   // turned away at a connection cap
    std::uint64_t evicted = 0;   // closed at the total cap to make room
    std::uint64_t timedOut = 0;  // closed at a deadline
    std::uint64_t busy = 0;      // answered 503 with the work queue full
    std::size_t queued = 0;      // requests waiting for a worker now
};

class HttpServer {
public:
    using Handler = std::function<HttpServerAnswer(const HttpServerRequest&)>;
    // The answer to a request that could not be read: its status and a one-line reason.
    using ErrorBody = std::function<HttpServerAnswer(int status, const std::string& reason)>;

    HttpServer(Handler handler, ErrorBody errorBody);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds (port 0: any free port) and serves on its own threads; false with `error` when the
    // address cannot be bound.
    bool Start(const std::string& host, int port, const HttpLimits& limits, std::string& error);
    // Closes every connection and waits for the threads; a request being handled finishes first.
    void Stop();
    bool IsRunning() const { return running_.load(); }
    int port() const { return port_; }
    HttpServerCounts counts() const;

private:
    struct Loop;
    Handler handler_;
    ErrorBody errorBody_;
    std::unique_ptr<Loop> loop_;
    std::atomic<bool> running_{false};
    int port_ = 0;
};

}  // namespace revenue
