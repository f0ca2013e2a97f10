/*
 * Passes requests to the engine's shared HTTP client and logs the failed ones. Send does so by
 * wrapping the completion callback, Fetch by returning an awaiter that reports when the coroutine
 * resumes.
 */
#include "services/framework/WebRequestProcessor.h"

#include "logging/Log.h"

namespace Talvik::Web {

void WebRequestProcessor::ReportFailure(const char* operation, const std::string& method,
                                        const std::string& url, const engine::HttpResponse& response) {
    if (response.ok()) return;
    // A transport error comes with a name and a text; without one the server did answer, so the
    // status explains the failure.
    if (response.error != engine::HttpError::None) {
        Log::Warning([&] {
            return std::string("WebRequestProcessor :: ") + operation + " :: " + method + " " + url +
                   " failed: " + engine::HttpErrorName(response.error) + " (" + response.errorText + ")";
        });
        return;
    }
    Log::Warning([&] {
        return std::string("WebRequestProcessor :: ") + operation + " :: " + method + " " + url +
               " answered HTTP " + std::to_string(response.status);
    });
}

engine::HttpClient::RequestId WebRequestProcessor::Send(engine::HttpRequest request,
                                                        engine::HttpClient::Completion done) {
    auto report = [method = request.method, url = request.url,
                   done = std::move(done)](const engine::HttpResponse& r) {
        ReportFailure("Send", method, url, r);
        // `done` may be empty; a failure is logged all the same.
        if (done) done(r);
    };
    return engine::HttpClient::Shared().Send(std::move(request), std::move(report));
}

WebRequestProcessor::Awaiter WebRequestProcessor::Fetch(engine::HttpRequest request) {
    // Copied before the return statement, because the order in which arguments are evaluated is
    // not fixed and the request could already be moved from.
    std::string method = request.method;
    std::string url = request.url;
    return Awaiter(engine::HttpClient::Shared().Fetch(std::move(request)), std::move(method), std::move(url));
}

}  // namespace Talvik::Web
