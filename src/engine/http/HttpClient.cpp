/*
 * Runs HTTP requests through one libcurl multi handle on a worker thread and hands the answers
 * back to the main thread. Send registers the completion in a main-thread map, queues a Transfer
 * under the mutex and wakes the worker, which configures it, drives it, takes redirects itself and
 * posts the response back. Deliver then looks the id up in the map, so removing an entry there is
 * what silences a cancelled request. The mutex covers the queues, the stop flag and the count of
 * unsettled transfers, while the map is touched on the main thread alone and the worker merely
 * passes its address along.
 */
#include "engine/http/HttpClient.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <unordered_map>

#include <curl/curl.h>

#include "engine/platform/MainThread.h"

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

// The size test must come first, because std::equal reads as many characters from b as a has. The
// casts are needed since tolower is undefined for negative char values.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

struct UrlParts {
    std::string scheme;
    std::string host;
};

// Scheme and host, lower-cased; false for anything but a well-formed http(s) URL.
bool ParseUrl(const std::string& url, UrlParts& out) {
    // There is a single exit, so the handle and both strings are released whichever step fails. A
    // URL without a scheme is already refused by curl_url_set. After a false result `out` may
    // still have been filled, for example with a scheme that is not accepted.
    CURLU* u = curl_url();
    if (u == nullptr) return false;
    bool ok = curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    char* scheme = nullptr;
    char* host = nullptr;
    ok = ok && curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
         curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK;
    if (ok) {
        out.scheme = scheme;
        out.host = host;
        for (std::string* s : {&out.scheme, &out.host})
            std::transform(s->begin(), s->end(), s->begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        ok = (out.scheme == "http" || out.scheme == "https") && !out.host.empty();
    }
    curl_free(scheme);
    curl_free(host);
    curl_url_cleanup(u);
    return ok;
}

// Case-sensitive: "get" is refused. Configure compares against the same upper-case names.
bool KnownMethod(const std::string& m) {
    for (const char* k : {"GET", "HEAD", "POST", "PUT", "PATCH", "DELETE"})
        if (m == k) return true;
    return false;
}

// At least 1, because libcurl reads a timeout of 0 as "use the default" rather than "no time
// left": 0.0004 s would otherwise be cut to 0.
long Milliseconds(double seconds) {
    return std::max(1L, static_cast<long>(seconds * 1000.0));
}

// Codes without a case of their own become Network. That includes the write error OnBody provokes,
// so the worker checks tooLarge before it asks here.
HttpError Classify(CURLcode code) {
    switch (code) {
        case CURLE_OK: return HttpError::None;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT: return HttpError::InvalidRequest;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return HttpError::Resolve;
        case CURLE_COULDNT_CONNECT: return HttpError::Connect;
        case CURLE_OPERATION_TIMEDOUT: return HttpError::Timeout;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_SHUTDOWN_FAILED: return HttpError::Tls;
        default: return HttpError::Network;
    }
}

// One request as the worker sees it. The completion callback never leaves the main thread.
struct Transfer {
    HttpClient::RequestId id = 0;
    HttpRequest request;
    // Null until the worker takes the transfer over; from then on it is used on that thread.
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::string method;   // changes to GET after a 303 (and after 301/302 of a POST)
    std::string url;      // the URL of the current hop
    bool https = false;
    std::string host;
    int redirects = 0;
    Clock::time_point started;
    HttpResponse response;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // The easy handle goes first because libcurl does not copy the header list it was given. The
    // handle must already be out of the multi handle by now.
    ~Transfer() {
        if (easy != nullptr) curl_easy_cleanup(easy);
        curl_slist_free_all(headerList);
    }
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    // Checked before appending, so the body never grows past the limit: with a limit of 10 and 6
    // bytes stored, a chunk of 5 is refused whole.
    if (t->response.body.size() + n > t->request.maxResponseBytes) {
        t->tooLarge = true;
        return 0;  // aborts the transfer with a write error
    }
    t->response.body.append(data, n);
    return n;
}

// Called once per header line, status line included. "Content-Type: text/html" is stored as the
// pair "Content-Type" and "text/html"; the blank line that ends the headers has no colon and is
// skipped. Returning less than n would abort the transfer.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    std::string_view line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        t->response.headers.clear();  // a new response (after 100-continue or within a hop)
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        t->response.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    }
    return n;
}

// Applies the options of the current hop. The whole-exchange timeout shrinks with every hop.
bool Configure(Transfer& t) {
    CURL* e = t.easy;
    // Drops the previous hop's options, so a POST that turned into a GET does not carry its old
    // body settings along. Everything needed has to be set again below.
    curl_easy_reset(e);
    curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);  // redirects are checked and followed by hand
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for timeouts, which does not work in a program with several
    // threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_USERAGENT, "mansion/0.1");
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    // With a timeout of 30 s and 12 s already spent, this hop gets 18 s, and a connect timeout of
    // 10 s still applies in full. When nothing is left, the response of the previous hop stays in
    // place.
    double elapsed = std::chrono::duration<double>(Clock::now() - t.started).count();
    double remaining = t.request.timeout - elapsed;
    if (remaining <= 0) return false;
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, Milliseconds(remaining));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(std::min(t.request.connectTimeout, remaining)));
    if (t.headerList != nullptr) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);

    const std::string& m = t.method;
    if (m == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (m == "POST") {
        // The explicit size lets the body hold zero bytes. libcurl keeps the pointer instead of
        // copying, so request.body must not change while the transfer runs.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.request.body.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.request.body.data());
    } else if (m != "GET") {
        // Covers PUT, PATCH and DELETE. Setting POSTFIELDS makes libcurl send a body, and the
        // custom name replaces the POST it would otherwise write. A GET or HEAD body is not sent.
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, m.c_str());
        if (!t.request.body.empty()) {
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.request.body.size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.request.body.data());
        }
    }
    // Whatever a redirect answer brought along is dropped here, so body and headers come from the
    // last hop and the size limit starts afresh.
    t.response.body.clear();
    t.response.headers.clear();
    t.errorBuffer[0] = '\0';
    return true;
}

}  // namespace

// Returns the first match; for a header that arrives several times, walk `headers` instead.
std::string HttpResponse::Header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (EqualsIgnoreCase(k, name)) return v;
    return {};
}

const char* HttpErrorName(HttpError error) {
    switch (error) {
        case HttpError::None: return "none";
        case HttpError::InvalidRequest: return "invalid request";
        case HttpError::Resolve: return "host not resolved";
        case HttpError::Connect: return "connection failed";
        case HttpError::Timeout: return "timed out";
        case HttpError::Tls: return "TLS failure";
        case HttpError::RedirectRefused: return "redirect refused";
        case HttpError::TooLarge: return "response too large";
        case HttpError::Network: return "network failure";
    }
    // Reached only by a value outside the enum.
    return "unknown";
}

struct HttpClient::State {
    // Main thread only: the requests whose completion is still owed.
    std::unordered_map<RequestId, Completion> pending;

    // Shared with the worker, under `mutex`.
    std::mutex mutex;
    // Ownership passes to the worker when it swaps this list out.
    std::vector<std::unique_ptr<Transfer>> incoming;
    std::vector<RequestId> cancels;
    std::size_t unsettled = 0;  // handed to the worker, not yet ended there nor cancelled
    std::condition_variable settled;
    bool stop = false;
    // Driven by the worker. The main thread only calls curl_multi_wakeup on it while the worker
    // runs, which libcurl allows from another thread.
    CURLM* multi = nullptr;

    ~State() {
        if (multi != nullptr) curl_multi_cleanup(multi);
    }
};

namespace {

// State is private to HttpClient, so this free function receives it as a weak_ptr<void> plus the
// map's address. The address may be used only after the lock succeeds, and `alive` then keeps the
// map in place until the completion returns.
void Deliver(const std::weak_ptr<void>& weakState, HttpClient::RequestId id, HttpResponse response,
             std::unordered_map<HttpClient::RequestId, HttpClient::Completion>* pending) {
    auto alive = weakState.lock();
    if (!alive) return;
    auto it = pending->find(id);
    if (it == pending->end()) return;  // cancelled
    // Taken out of the map before the call, so the completion can itself send or cancel requests
    // without disturbing this entry.
    HttpClient::Completion done = std::move(it->second);
    pending->erase(it);
    if (done) done(response);
}

}  // namespace

HttpClient& HttpClient::Shared() {
    // The main-thread queue must outlive the client: completions are posted to it until the
    // worker has stopped.
    (void)MainThread::PendingCount();
    static HttpClient client;
    return client;
}

HttpClient::HttpClient() : state_(std::make_shared<State>()) {
    // A function-local static, so the global setup runs once however many clients are made.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
    state_->multi = curl_multi_init();
}

// The wakeup ends the worker's poll at once instead of after up to a second. Completions still
// owed do not run: once the state is gone, deliveries already posted find nothing to lock.
HttpClient::~HttpClient() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stop = true;
    }
    if (state_->multi != nullptr) curl_multi_wakeup(state_->multi);
    if (worker_.joinable()) worker_.join();
}

HttpClient::RequestId HttpClient::Send(HttpRequest request, Completion done) {
    RequestId id = nextId_++;
    // Registered before any check, so a rejected request reports through the same posted path as a
    // real answer and can be cancelled until then.
    state_->pending.emplace(id, std::move(done));
    std::weak_ptr<void> weak = state_;
    auto* pending = &state_->pending;
    // Reads request.url, so it may be used only before the request is moved into the transfer.
    auto fail = [&](HttpError error, std::string text) {
        HttpResponse r;
        r.error = error;
        r.errorText = std::move(text);
        r.url = request.url;
        MainThread::Post([weak, id, r = std::move(r), pending]() mutable { Deliver(weak, id, std::move(r), pending); });
        return id;
    };

    UrlParts parts;
    if (!ParseUrl(request.url, parts)) return fail(HttpError::InvalidRequest, "not an http(s) URL: '" + request.url + "'");
    if (!KnownMethod(request.method)) return fail(HttpError::InvalidRequest, "unknown method '" + request.method + "'");
    if (request.timeout <= 0 || request.connectTimeout <= 0)
        return fail(HttpError::InvalidRequest, "timeouts must be above 0 seconds");
    if (state_->multi == nullptr) return fail(HttpError::Network, "the HTTP client could not start");

    auto t = std::make_unique<Transfer>();
    t->id = id;
    t->method = request.method;
    t->url = request.url;
    t->https = parts.scheme == "https";
    t->host = parts.host;
    for (const auto& [k, v] : request.headers) {
        std::string line = k;
        line += ": ";
        line += v;
        t->headerList = curl_slist_append(t->headerList, line.c_str());
    }
    t->request = std::move(request);
    // The clock starts here, so time spent waiting for the worker counts towards the timeout.
    t->started = Clock::now();
    {
        std::lock_guard lock(state_->mutex);
        state_->incoming.push_back(std::move(t));
        // Counted under the same lock as the push; otherwise the worker could settle the transfer
        // before it was counted. Rejected requests never get here, so AwaitTransfers does not wait
        // for them.
        ++state_->unsettled;
    }
    EnsureWorker();
    curl_multi_wakeup(state_->multi);
    return id;
}

HttpAwaiter HttpClient::Fetch(HttpRequest request) {
    // Shared by the completion and the awaiter, so either may go away first.
    auto wait = std::make_shared<detail::HttpWait>();
    RequestId id = Send(std::move(request), [wait](const HttpResponse& r) {
        wait->response = r;
        wait->done = true;
    });
    return HttpAwaiter(*this, id, wait);
}

void HttpClient::Cancel(RequestId id) {
    // This erase alone guarantees that the completion will not run, even if its delivery is
    // already queued. The rest merely lets the worker stop the transfer early.
    if (state_->pending.erase(id) == 0) return;
    {
        std::lock_guard lock(state_->mutex);
        state_->cancels.push_back(id);
    }
    if (state_->multi != nullptr) curl_multi_wakeup(state_->multi);
}

void HttpClient::CancelAll() {
    // The ids are copied first because Cancel erases from the map being walked.
    std::vector<RequestId> ids;
    for (const auto& [id, done] : state_->pending) ids.push_back(id);
    for (RequestId id : ids) Cancel(id);
}

std::size_t HttpClient::InFlight() const {
    return state_->pending.size();
}

bool HttpClient::AwaitTransfers(double maxSeconds) {
    std::unique_lock lock(state_->mutex);
    // The wait releases the mutex so the worker can settle. A limit of 0 or below just checks the
    // current count.
    return state_->settled.wait_for(lock, std::chrono::duration<double>(std::max(0.0, maxSeconds)),
                                    [this] { return state_->unsettled == 0 || state_->stop; }) &&
           state_->unsettled == 0;
}

void HttpClient::EnsureWorker() {
    if (worker_.joinable()) return;
    // The thread holds its own reference to the state and does not capture the client.
    worker_ = std::thread([state = state_] {
        CURLM* multi = state->multi;
        std::unordered_map<RequestId, std::unique_ptr<Transfer>> active;
        std::weak_ptr<void> weak = state;
        auto* pending = &state->pending;

        // Must run exactly once per queued transfer, whether it is finished or cancelled, or
        // AwaitTransfers would miscount.
        auto settle = [&] {
            {
                std::lock_guard lock(state->mutex);
                --state->unsettled;
            }
            state->settled.notify_all();
        };
        auto post = [&](Transfer& t) {
            // Posted before settling, so a caller released by AwaitTransfers finds the completion
            // already queued. The response is moved out, leaving the transfer fit only for
            // disposal.
            MainThread::Post([weak, id = t.id, r = std::move(t.response), pending]() mutable {
                Deliver(weak, id, std::move(r), pending);
            });
            settle();
        };
        auto finish = [&](Transfer& t, HttpError error, std::string text) {
            t.response.error = error;
            t.response.errorText = std::move(text);
            t.response.url = t.url;
            post(t);
        };
        auto start = [&](Transfer& t) {
            if (!Configure(t)) {
                finish(t, HttpError::Timeout, "the request timed out");
                return false;
            }
            curl_multi_add_handle(multi, t.easy);
            return true;
        };
        // A transfer that ended: the answer, a redirect to take, or a failure.
        auto done = [&](Transfer& t, CURLcode code) {
            curl_multi_remove_handle(multi, t.easy);
            long status = 0;
            curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
            t.response.status = status;
            if (code != CURLE_OK) {
                if (t.tooLarge) return finish(t, HttpError::TooLarge, "the response is larger than the limit"), true;
                std::string text = t.errorBuffer[0] != '\0' ? t.errorBuffer : curl_easy_strerror(code);
                return finish(t, Classify(code), std::move(text)), true;
            }
            char* location = nullptr;
            // libcurl resolves a relative Location against the current URL, so "/new" arrives here
            // as a full URL. A 3xx without a target, or a 304, is delivered as an ordinary answer.
            curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location);
            bool redirect = (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) &&
                            location != nullptr;
            if (!redirect) return finish(t, HttpError::None, {}), true;
            // Copied because the string belongs to the easy handle, which is reset for the next
            // hop.
            std::string next = location;
            UrlParts parts;
            if (!ParseUrl(next, parts)) return finish(t, HttpError::RedirectRefused, "redirect to a non-http(s) URL"), true;
            if (parts.host != t.host)
                return finish(t, HttpError::RedirectRefused, "redirect to another host (" + parts.host + ") not followed"), true;
            if (t.https && parts.scheme != "https")
                return finish(t, HttpError::RedirectRefused, "redirect from https to http not followed"), true;
            // With a limit of 5 the sixth redirect is refused; with 0 the first one is.
            if (t.redirects >= t.request.maxRedirects)
                return finish(t, HttpError::RedirectRefused, "too many redirects"), true;
            ++t.redirects;
            t.url = next;
            // A 303 turns everything but HEAD into GET, while 301 and 302 change only POST. So a
            // PUT stays a PUT after a 301, and 307 or 308 repeat the method and body.
            if (status == 303 && t.method != "HEAD") t.method = "GET";
            if ((status == 301 || status == 302) && t.method == "POST") t.method = "GET";
            if (t.method == "GET") t.request.body.clear();
            return !start(t);
        };

        for (;;) {
            std::vector<std::unique_ptr<Transfer>> incoming;
            std::vector<RequestId> cancels;
            {
                std::lock_guard lock(state->mutex);
                if (state->stop) break;
                incoming.swap(state->incoming);
                cancels.swap(state->cancels);
            }
            // Started before the cancels are read, so a request sent and cancelled within one pass
            // is found in `active` and removed there.
            for (auto& t : incoming) {
                t->easy = curl_easy_init();
                if (t->easy == nullptr) {
                    finish(*t, HttpError::Network, "cannot create a transfer");
                    continue;
                }
                if (start(*t)) active.emplace(t->id, std::move(t));
            }
            for (RequestId id : cancels) {
                auto it = active.find(id);
                // Already finished on this thread, or rejected in Send; settling here would count
                // it twice.
                if (it == active.end()) continue;
                curl_multi_remove_handle(multi, it->second->easy);
                active.erase(it);
                settle();
            }
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                Transfer* t = nullptr;
                curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
                if (t == nullptr) continue;
                // Copied now because `msg` is no longer valid once `done` removes the handle from
                // the multi handle.
                CURLcode code = msg->data.result;
                RequestId id = t->id;
                if (done(*t, code)) active.erase(id);
            }
            // Sleeps until a socket is ready, a wakeup comes or a second passes. A wakeup sent
            // before this call is remembered and ends it at once, so a request queued since the
            // swap is not left waiting.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        // Handles must leave the multi handle before `active` is destroyed and cleans them up.
        for (auto& [id, t] : active) curl_multi_remove_handle(multi, t->easy);
    });
}

HttpAwaiter::~HttpAwaiter() {
    // A moved-from awaiter has id 0 and cancels nothing; request ids start at 1. The client must
    // outlive a waiting awaiter.
    if (id_ != 0 && wait_ && !wait_->done) client_->Cancel(id_);
}

void HttpAwaiter::await_suspend(Routine::Handle h) const {
    // The condition holds its own reference to the wait, so it does not depend on the awaiter's
    // lifetime.
    detail::Suspend(h, detail::WaitKind::Until, 0, [w = wait_] { return w->done; });
}

}  // namespace engine
