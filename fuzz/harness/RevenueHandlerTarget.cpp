// The revenue server's answer to one request, without sockets.
//
// Input: line 1 is the method, line 2 the path, the rest the body.
#include <nlohmann/json.hpp>

#include "FuzzHarness.h"
#include "RevenueHandler.h"

namespace fuzz {
namespace {

using nlohmann::json;

// Gives one request to a handler over a fresh store, then holds the answer against what the store
// contains. A 200 with "ok" must leave exactly one record, and any other answer must be a 4xx that
// leaves none.
bool CheckRevenueHandler(std::string_view input, std::string& problem) {
    revenue::RevenueRequest request;
    request.method = TakeLine(input);
    request.path = TakeLine(input);
    request.body = input;
    revenue::RecordStore store;
    std::string error;
    if (!store.Open(":memory:", error)) {
        problem = "cannot open an in-memory record store: " + error;
        return false;
    }
    revenue::FaultPlan faults;
    revenue::RevenueHandler handler(store, faults);
    revenue::RevenueReply reply = handler.Handle(request);

    // With false as its last argument, parse returns a discarded value instead of throwing, so a
    // body that is not JSON fails the is_object test.
    json answer = json::parse(reply.body, nullptr, false);
    if (!answer.is_object() || !answer.contains("status") || !answer["status"].is_string()) {
        problem = "the answer is not {\"status\": ...}: " + reply.body;
        return false;
    }
    const bool accepted = reply.status == 200 && answer["status"] == "ok";
    std::vector<revenue::StoredRecord> stored = store.All();
    // The second test is needed for a refusal that stored two records: accepted and size() == 1
    // are then both false, so the first test sees no difference.
    if (accepted != (stored.size() == 1) || stored.size() > 1) {
        problem = "answered " + std::to_string(reply.status) + " " + reply.body + " but stored " +
                  std::to_string(stored.size()) + " records";
        return false;
    }
    if (!accepted) {
        if (reply.status < 400 || reply.status > 499) {
            problem = "a refused request got status " + std::to_string(reply.status);
            return false;
        }
        return true;
    }
    // What is stored is the record that was sent, whatever its spelling.
    json sent = json::parse(request.body.begin(), request.body.end(), nullptr, false);
    // Both sides are compared as parsed values, so spacing and the order of members do not count
    // as a change.
    json kept = json::parse(stored[0].json, nullptr, false);
    if (kept.is_discarded() || kept != sent || stored[0].path != request.path) {
        problem = "the stored record '" + stored[0].json + "' at " + stored[0].path + " is not the one sent";
        return false;
    }
    return true;
}

}  // namespace

Target RevenueHandlerTarget() { return {"revenue_handler", CheckRevenueHandler}; }

}  // namespace fuzz
