/*
 * Answers one HTTP request that carries an impression record. A request passes the path and method
 * checks, then a possible simulated fault, then the checks on its body, and reaches the store
 * last; the first step that objects decides the reply. A new record and a repeated one get the
 * same "ok", so a sender can repeat a post whose answer it lost. Atomic counters track the
 * outcomes.
 */
#include "RevenueHandler.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace revenue {
namespace {

using nlohmann::json;

RevenueReply Error(int status, const std::string& message) {
    RevenueReply r;
    r.status = status;
    // Messages can quote the request's path or method, which may not be valid UTF-8; replacing bad
    // bytes keeps dump from throwing.
    r.body =
        json{{"status", "error"}, {"message", message}}.dump(-1, ' ', false, json::error_handler_t::replace);
    return r;
}

bool IsRecordPath(std::string_view path) {
    return path == "/send-data/v1" || path == "/send-data/ironsource/v1";
}

// Deepest bracket nesting outside strings; stops counting once past `limit`.
int NestingDepth(std::string_view text, int limit) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            // An escaped character cannot end the string, so the quote in \" is passed over. In
            // {"a":[1,"]"]} the quoted bracket is not counted and the depth is 2.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit) return deepest;
        } else if (c == '}' || c == ']')
            --depth;
    }
    return deepest;
}

}  // namespace

RevenueReply RevenueHandler::Handle(const RevenueRequest& request) {
    ++requests_;
    if (!IsRecordPath(request.path)) {
        ++rejected_;
        return Error(404, "no such endpoint: " + std::string(request.path));
    }
    if (request.method != "POST") {
        ++rejected_;
        return Error(405, std::string(request.method) + " is not allowed on " + std::string(request.path) +
                              "; send the record with POST");
    }

    // Asked for after the path and method checks, so a request refused there does not use up a
    // fault.
    FaultKind fault = faults_.Next();
    if (fault != FaultKind::None) ++faults_seen_;
    switch (fault) {
        case FaultKind::ServerError:
            return Error(500, "simulated server failure");
        case FaultKind::ErrorStatus:
            return Error(200, "simulated rejection of the record");
        case FaultKind::Reject:
            return Error(400, "simulated refusal of the record");
        case FaultKind::Garbage: {
            RevenueReply r;
            r.body = "<html><body>502 Bad Gateway</body></html>";
            r.contentType = "text/html";
            return r;
        }
        // Leaves before the store is reached, so the record is not kept even though the body reads
        // "ok".
        case FaultKind::Drop: {
            RevenueReply r;
            r.body = R"({"status":"ok"})";
            r.dropConnection = true;
            return r;
        }
        case FaultKind::Delay:
        case FaultKind::None:
            break;
    }

    // Runs on the raw text, before a value is built from it: dumping a JSON value recurses once
    // per level. A body of exactly kMaxDepth levels passes.
    if (NestingDepth(request.body, kMaxDepth) > kMaxDepth) {
        ++rejected_;
        return Error(400, "the record nests deeper than " + std::to_string(kMaxDepth) + " levels");
    }
    json record = json::parse(request.body.begin(), request.body.end(), nullptr, /*allow_exceptions=*/false);
    if (record.is_discarded()) {
        ++rejected_;
        return Error(400, "the body is not JSON; send one impression record as a JSON object");
    }
    if (!record.is_object()) {
        ++rejected_;
        return Error(400, std::string("the body is a JSON ") + record.type_name() +
                              ", not an object; send one impression record as a JSON object");
    }
    // Stores the parsed record in compact form, not the bytes received, so whitespace sent by the
    // game is not kept. Add takes views, and `line` and the key both outlive the call.
    std::string line = record.dump(-1, ' ', false, json::error_handler_t::replace);
    std::string error;
    switch (store_.Add(RecordKey(record), request.path, line, error)) {
        case AddResult::Failed:
            // A failed write counts as neither stored nor rejected; the 500 tells the sender that
            // the record was not taken.
            return Error(500, error);
        case AddResult::Duplicate:
            // Sent again because our earlier "ok" never reached the game: the same answer,
            // no second row.
            ++duplicates_;
            break;
        case AddResult::Stored:
            ++stored_;
            break;
    }
    RevenueReply ok;
    ok.body = R"({"status":"ok"})";
    // The record is already stored when the delay is set, so a sender that gives up waiting and
    // posts again gets a duplicate.
    if (fault == FaultKind::Delay) ok.delayMs = faults_.delayMs();
    return ok;
}

HandlerCounts RevenueHandler::counts() const {
    // Each counter is read on its own, so under traffic the figures may be from slightly different
    // moments and need not add up.
    return {requests_.load(), stored_.load(), duplicates_.load(), rejected_.load(), faults_seen_.load()};
}

}  // namespace revenue
