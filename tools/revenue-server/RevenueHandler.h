#pragma once
// What the revenue server answers to one HTTP request, without any sockets: the routes, the
// record check, the store and the injected faults. Never throws, whatever the bytes.
//
//     POST /send-data/v1              one impression record (a JSON object) of the first mediation
//     POST /send-data/ironsource/v1   one record of the second mediation
//
// Accepted records are stored and answered {"status":"ok"}, as is a record already stored (see
// RecordKey), which keeps its one row; anything else gets a 4xx status
// and {"status":"error","message":...} naming what was wrong.
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "FaultPlan.h"
#include "RecordStore.h"

namespace revenue {

struct RevenueRequest {
    std::string_view method;
    std::string_view path;
    std::string_view body;
};

struct RevenueReply {
    int status = 200;
    std::string body;
    // With the charset, cpp-httplib does not compress the answer: brotli on a 15-byte answer
    // costs the client milliseconds.
    std::string contentType = "application/json; charset=utf-8";
    int delayMs = 0;              // the server waits this long before answering
    bool dropConnection = false;  // the server closes the connection instead of sending the body
};

struct HandlerCounts {
    std::uint64_t requests = 0;
    std::uint64_t stored = 0;
    std::uint64_t duplicates = 0;  // answered "ok", already stored
    std::uint64_t rejected = 0;    // 4xx
    std::uint64_t faults = 0;      // injected
};

class RevenueHandler {
public:
    // Records nested deeper than this are refused rather than parsed.
    static constexpr int kMaxDepth = 32;

    RevenueHandler(RecordStore& store, FaultPlan& faults) : store_(store), faults_(faults) {}

    RevenueReply Handle(const RevenueRequest& request);
    HandlerCounts counts() const;

private:
    RecordStore& store_;
    FaultPlan& faults_;
    std::atomic<std::uint64_t> requests_{0}, stored_{0}, duplicates_{0}, rejected_{0}, faults_seen_{0};
};

}  // namespace revenue
