/*
 * Answers each HTTP request by calling the handler, waiting out any injected delay and copying the
 * reply into the transport's answer. The transport also receives ErrorAnswer, which builds errors
 * in the handler's JSON shape. Start passes on the limits held at that moment and may be called
 * again after Stop.
 */
#include "RevenueServer.h"

#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

namespace revenue {
namespace {

HttpServerAnswer ErrorAnswer(int status, const std::string& reason) {
    HttpServerAnswer a;
    a.status = status;
    // The replace handler writes U+FFFD for invalid UTF-8 in the reason, where the default one
    // would throw.
    a.body = nlohmann::json{{"status", "error"}, {"message", reason}}.dump(
        -1, ' ', false, nlohmann::json::error_handler_t::replace);
    return a;
}

}  // namespace

RevenueServer::RevenueServer(RecordStore& store, FaultPlan& faults)
    : handler_(store, faults),
      http_(
          [this](const HttpServerRequest& req) {
              RevenueReply reply = handler_.Handle({req.method, req.path, req.body});
              if (reply.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
              HttpServerAnswer a;
              a.status = reply.status;
              a.contentType = std::move(reply.contentType);
              a.body = std::move(reply.body);
              // The status line and headers go out, then the connection closes where the body
              // should be: the client sees a broken answer.
              a.dropBody = reply.dropConnection;
              return a;
          },
          ErrorAnswer) {
    limits_.maxBodyBytes = kMaxBodyBytes;
}

RevenueServer::~RevenueServer() {
    Stop();
}

bool RevenueServer::Start(const std::string& host, int port, std::string& error) {
    Stop();
    if (!http_.Start(host, port, limits_, error)) return false;
    host_ = host;
    // Read back from the transport, because a requested port 0 is not the port BaseUrl must show.
    port_ = http_.port();
    return true;
}

void RevenueServer::Stop() {
    http_.Stop();
}

bool RevenueServer::IsRunning() const {
    return http_.IsRunning();
}

std::string RevenueServer::BaseUrl() const {
    return "http://" + host_ + ":" + std::to_string(port_);
}

}  // namespace revenue
