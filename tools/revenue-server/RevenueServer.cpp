#include "RevenueServer.h"

#include <chrono>

#include <httplib.h>

namespace revenue {

RevenueServer::RevenueServer(RecordStore& store, FaultPlan& faults) : handler_(store, faults) {}

RevenueServer::~RevenueServer() {
    Stop();
}

bool RevenueServer::Start(const std::string& host, int port, std::string& error) {
    Stop();
    http_ = std::make_unique<httplib::Server>();
    auto serve = [this](const httplib::Request& req, httplib::Response& res) {
        RevenueReply reply = handler_.Handle({req.method, req.path, req.body});
        if (reply.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
        res.status = reply.status;
        if (reply.dropConnection) {
            // The status line and headers go out, then the connection closes where the body
            // should be: the client sees a broken answer.
            res.set_content_provider(reply.body.size(), reply.contentType,
                                     [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
            res.set_header("Connection", "close");
            return;
        }
        res.set_content(reply.body, reply.contentType);
    };
    // One route for every method and path, so the handler decides every answer.
    const std::string any = ".*";
    http_->Get(any, serve).Post(any, serve).Put(any, serve).Patch(any, serve).Delete(any, serve);
    http_->Options(any, serve);
    http_->set_payload_max_length(kMaxBodyBytes);
    http_->set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
            std::string message =
                res.status == 413 ? "the record is larger than 1 MiB"
                                  : "the request could not be read (HTTP " + std::to_string(res.status) + ")";
            res.set_content(R"({"status":"error","message":")" + message + "\"}",
                            "application/json; charset=utf-8");
            return httplib::Server::HandlerResponse::Handled;
        }));
    http_->set_keep_alive_timeout(keepAliveSeconds_);
    // The status line, headers and body go out in separate writes; without this each answer
    // waits for the client's delayed acknowledgement (tens of milliseconds on loopback).
    http_->set_tcp_nodelay(true);

    int bound = port == 0 ? http_->bind_to_any_port(host) : (http_->bind_to_port(host, port) ? port : -1);
    if (bound <= 0) {
        error = "cannot listen on " + host + ":" + std::to_string(port) + " (in use, or not a local address)";
        http_.reset();
        return false;
    }
    host_ = host;
    port_ = bound;
    thread_ = std::thread([server = http_.get()] { server->listen_after_bind(); });
    // No readiness hook in this cpp-httplib: wait until its loop runs.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!http_->is_running()) {
        if (std::chrono::steady_clock::now() > deadline) {
            Stop();
            error = "the server did not start listening on " + host + ":" + std::to_string(bound);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void RevenueServer::Stop() {
    if (http_) http_->stop();
    if (thread_.joinable()) thread_.join();
    http_.reset();
}

bool RevenueServer::IsRunning() const {
    return http_ && http_->is_running();
}

std::string RevenueServer::BaseUrl() const {
    return "http://" + host_ + ":" + std::to_string(port_);
}

}  // namespace revenue
