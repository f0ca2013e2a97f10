#pragma once
// The framework's web requests, over the engine's HTTP client. A request that fails (no
// answer, or an answer outside 2xx) is reported under "Talvik.Web" before its caller sees it;
// what the caller does with the answer is its own business.
//
//     engine::HttpResponse r = co_await Talvik::Web::WebRequestProcessor::Fetch(std::move(request));
#include <string>
#include <utility>

#include "engine/http/HttpClient.h"

namespace Talvik::Web {

class WebRequestProcessor {
public:
    // What Fetch returns: awaited like the engine's, it reports a failed answer on resume.
    class Awaiter {
    public:
        Awaiter(engine::HttpAwaiter inner, std::string method, std::string url)
            : inner_(std::move(inner)), method_(std::move(method)), url_(std::move(url)) {}
        bool await_ready() const { return inner_.await_ready(); }
        void await_suspend(engine::Routine::Handle h) const { inner_.await_suspend(h); }
        engine::HttpResponse await_resume() const {
            engine::HttpResponse response = inner_.await_resume();
            ReportFailure("Fetch", method_, url_, response);
            return response;
        }

    private:
        engine::HttpAwaiter inner_;
        std::string method_;
        std::string url_;
    };

    // Main thread, as the engine's client.
    static engine::HttpClient::RequestId Send(engine::HttpRequest request,
                                              engine::HttpClient::Completion done);
    static Awaiter Fetch(engine::HttpRequest request);

private:
    static void ReportFailure(const char* operation, const std::string& method, const std::string& url,
                              const engine::HttpResponse& response);
};

}  // namespace Talvik::Web
