#pragma once
// The revenue server over HTTP: a RevenueHandler behind cpp-httplib, listening on its own
// thread. Used by the revenue-server program and by tests that want a real server in-process.
#include <memory>
#include <string>
#include <thread>

#include "FaultPlan.h"
#include "RecordStore.h"
#include "RevenueHandler.h"

namespace httplib {
class Server;
}

namespace revenue {

class RevenueServer {
public:
    static constexpr std::size_t kMaxBodyBytes = 1u << 20;

    RevenueServer(RecordStore& store, FaultPlan& faults);
    ~RevenueServer();
    RevenueServer(const RevenueServer&) = delete;
    RevenueServer& operator=(const RevenueServer&) = delete;

    // Binds and starts listening on a thread; port 0 takes a free port. Returns once requests
    // are being served, false (with `error`) when the address cannot be bound.
    bool Start(const std::string& host, int port, std::string& error);
    // Closes the listening socket and waits for the thread, which takes up to the keep-alive
    // time while a client holds an idle connection open.
    void Stop();
    // How long an idle connection is kept open for the client's next request [seconds]; takes
    // effect at the next Start. 0 closes a connection as soon as it falls idle.
    void SetKeepAliveSeconds(int seconds) { keepAliveSeconds_ = seconds < 0 ? 0 : seconds; }
    bool IsRunning() const;
    int port() const { return port_; }
    std::string BaseUrl() const;

    RevenueHandler& handler() { return handler_; }

private:
    RevenueHandler handler_;
    std::unique_ptr<httplib::Server> http_;
    std::thread thread_;
    std::string host_;
    int port_ = 0;
    int keepAliveSeconds_ = 5;
};

}  // namespace revenue
