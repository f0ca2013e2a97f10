#pragma once
// The revenue server over HTTP: a RevenueHandler behind the HttpServer, serving on its own
// threads. Used by the revenue-server program and by tests that want a real server in-process.
#include <memory>
#include <string>

#include "FaultPlan.h"
#include "HttpServer.h"
#include "RecordStore.h"
#include "RevenueHandler.h"

namespace revenue {

class RevenueServer {
public:
    static constexpr std::size_t kMaxBodyBytes = 1u << 20;

    RevenueServer(RecordStore& store, FaultPlan& faults);
    ~RevenueServer();
    RevenueServer(const RevenueServer&) = delete;
    RevenueServer& operator=(const RevenueServer&) = delete;

    // Binds and starts serving; port 0 takes a free port. Returns once requests are being
    // served, false (with `error`) when the address cannot be bound.
    bool Start(const std::string& host, int port, std::string& error);
    // Closes the listening socket and every connection; a record being stored is finished first.
    void Stop();
    // Deadlines, connection caps and the work queue; take effect at the next Start. The body
    // limit stays kMaxBodyBytes unless set lower.
    void SetLimits(const HttpLimits& limits) { limits_ = limits; }
    const HttpLimits& limits() const { return limits_; }
    // How long an idle connection is kept open for the client's next request [seconds]; takes
    // effect at the next Start. 0 closes a connection as soon as its answer is out.
    void SetKeepAliveSeconds(int seconds) { limits_.idleTimeout = seconds < 0 ? 0 : seconds; }
    bool IsRunning() const;
    int port() const { return port_; }
    std::string BaseUrl() const;

    RevenueHandler& handler() { return handler_; }
    HttpServerCounts connectionCounts() const { return http_.counts(); }

private:
    RevenueHandler handler_;
    HttpLimits limits_;
    HttpServer http_;
    std::string host_;
    int port_ = 0;
};

}  // namespace revenue
