/*
 * Runs the HTTP client against a small server on the loopback interface and checks what each
 * request ends with and when its completion runs. Transfers proceed on their own, but an answer is
 * handed over only while the engine ticks a frame, so the tests either pump frames against wall
 * time or wait for the transfers and then tick once. The server runs on its own thread for the
 * length of each test. The client is shared by the whole process, so the clean-up cancels whatever
 * a test left pending.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/http/HttpClient.h"
#include "engine/platform/MainThread.h"
#include "engine/platform/Platform.h"

namespace {

using engine::HttpClient;
using engine::HttpError;
using engine::HttpRequest;
using engine::HttpResponse;

// Advances the engine by a fixed 1/60 s however much wall time has passed, so engine time and
// network time are unrelated here.
void Frame() {
    engine::Engine::Get().Tick(1.0 / 60);
}

// Pumps frames until `done` holds or a few seconds of wall time pass.
bool PumpUntil(const std::function<bool()>& done, double seconds = 5) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // The short sleep gives the transfer and server threads real time to work; ticking frames
        // alone would not make an answer come sooner.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Frame();
    }
    return true;
}

// A port nobody listens on: bound once, then closed.
int ClosedPort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    // The port is left at zero, which asks the system to choose a free one; getsockname then reads
    // back which one it chose.
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(s);
    return ntohs(a.sin_port);
}

class HttpClientTest : public testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Get().Reset();
        engine::InstallPlatform();
        server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello", "text/plain");
        });
        server_.Get("/status/500", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("oops", "text/plain");
        });
        server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("X-Seen-Type", req.get_header_value("Content-Type"));
            res.set_content(req.body, "application/json");
        });
        server_.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            res.set_content("late", "text/plain");
        });
        server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(64 * 1024, 'x'), "text/plain");
        });
        server_.Get("/redirect-same", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/hello");
        });
        // This captures the fixture instead of the port, since the port is known only after
        // binding, which comes later. The target is the same server under another host name, which
        // is enough for the client to count it as another host.
        server_.Get("/redirect-other", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("http://localhost:" + std::to_string(port_) + "/hello");
        });
        server_.Get("/redirect-loop", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/redirect-loop");
        });
        server_.Post("/see-other", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/method", 303);
        });
        // Answers with the method and body it received, so a test can see how the client repeated
        // a request after a redirect: "GET:" means a GET with an empty body.
        auto method = [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.method + ":" + req.body, "text/plain");
        };
        server_.Get("/method", method);
        server_.Post("/method", method);
        server_.set_keep_alive_max_count(1);  // so stop() does not wait out idle connections
        // Binding happens before the thread starts, so the port is already stored when the first
        // request can reach a handler that reads it.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void TearDown() override {
        // Pending completions may refer to locals of the test that has just ended, so they are
        // dropped before anything else is taken down.
        HttpClient::Shared().CancelAll();
        // The stop makes the listening call return; without it the join on the next line would
        // wait for ever.
        server_.stop();
        thread_.join();
        engine::Engine::Get().Reset();
        engine::InstallPlatform();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    HttpResponse Exchange(HttpRequest request) {
        std::optional<HttpResponse> got;
        HttpClient::Shared().Send(std::move(request), [&](const HttpResponse& r) { got = r; });
        EXPECT_TRUE(PumpUntil([&] { return got.has_value(); }));
        // If the answer did not come in time, the expectation above has already recorded a
        // failure, and a default response lets the caller carry on to its own checks.
        return got.value_or(HttpResponse{});
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

TEST_F(HttpClientTest, CompletionArrivesOnTheMainThreadOnlyWhenAFrameDrainsTheQueue) {
    std::optional<std::thread::id> ranOn;
    HttpClient::Shared().Send({.url = Url("/hello")}, [&](const HttpResponse&) { ranOn = std::this_thread::get_id(); });
    EXPECT_FALSE(ranOn) << "never inside Send";
    // Waits for the transfer without ticking the engine, which is what lets the next check tell a
    // finished transfer from a delivered answer.
    ASSERT_TRUE(HttpClient::Shared().AwaitTransfers(10));
    EXPECT_FALSE(ranOn) << "the answer waits for a frame even when the transfer has finished";
    // A request counts as in flight until its completion has run, not just until its bytes have
    // arrived.
    EXPECT_EQ(HttpClient::Shared().InFlight(), 1u);
    Frame();
    ASSERT_TRUE(ranOn);
    EXPECT_EQ(*ranOn, std::this_thread::get_id());
    EXPECT_EQ(HttpClient::Shared().InFlight(), 0u);
}

TEST_F(HttpClientTest, RequestsEndWithTheRightOutcome) {
    struct Case {
        const char* what;
        HttpRequest request;
        HttpError error;
        // Zero when no answer came at all. An answer that was refused or cut short keeps the
        // status it arrived with, so a body over the cap still shows 200 and a refused redirect
        // 302.
        long status;
        std::string body;  // checked when not empty
    };
    HttpRequest post{.method = "POST", .url = Url("/echo"), .headers = {{"Content-Type", "application/json"}},
                     .body = R"({"a":1})"};
    HttpRequest seeOther{.method = "POST", .url = Url("/see-other"), .body = "form"};
    // The server sends 64 * 1024 = 65536 bytes, far above this cap.
    HttpRequest capped{.url = Url("/big"), .maxResponseBytes = 1000};
    // The server waits 1.5 s before answering, so 0.3 s runs out first with no status received.
    HttpRequest slow{.url = Url("/slow"), .timeout = 0.3};
    const std::vector<Case> cases{
        {"a plain GET", {.url = Url("/hello")}, HttpError::None, 200, "hello"},
        {"a server error is an answer, not a failure", {.url = Url("/status/500")}, HttpError::None, 500, "oops"},
        {"a POST carries its body and headers", post, HttpError::None, 200, R"({"a":1})"},
        {"a redirect on the same host is followed", {.url = Url("/redirect-same")}, HttpError::None, 200, "hello"},
        {"a redirect to another host is not followed", {.url = Url("/redirect-other")}, HttpError::RedirectRefused,
         302, ""},
        {"a redirect loop stops", {.url = Url("/redirect-loop")}, HttpError::RedirectRefused, 302, ""},
        {"a 303 after a POST continues as a GET without the body", seeOther, HttpError::None, 200, "GET:"},
        {"a body over the cap fails", capped, HttpError::TooLarge, 200, ""},
        {"the total timeout ends a slow answer", slow, HttpError::Timeout, 0, ""},
        {"a closed port fails to connect", {.url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/"},
         HttpError::Connect, 0, ""},
        {"only http and https are spoken", {.url = "file:///etc/passwd"}, HttpError::InvalidRequest, 0, ""},
        {"an unknown method is refused", {.method = "BREW", .url = Url("/hello")}, HttpError::InvalidRequest, 0, ""},
    };
    for (const Case& c : cases) {
        HttpResponse r = Exchange(c.request);
        EXPECT_EQ(r.error, c.error) << c.what << ": " << r.errorText;
        EXPECT_EQ(r.status, c.status) << c.what;
        // An answer can be free of errors and still not be ok: the 500 has no error, yet ok() is
        // false for it.
        EXPECT_EQ(r.ok(), c.error == HttpError::None && c.status == 200) << c.what;
        EXPECT_EQ(r.errorText.empty(), c.error == HttpError::None) << c.what;
        if (!c.body.empty()) {
            EXPECT_EQ(r.body, c.body) << c.what;
        }
    }
}

TEST_F(HttpClientTest, ResponsesCarryHeadersAndTheUrlThatAnswered) {
    HttpResponse echo = Exchange({.method = "POST", .url = Url("/echo"), .headers = {{"Content-Type", "text/csv"}},
                                  .body = "x"});
    // The server sets this header in capitals and small letters, so finding it in lower case shows
    // that lookup ignores case.
    EXPECT_EQ(echo.Header("x-seen-type"), "text/csv");
    EXPECT_EQ(echo.Header("Content-Type"), "application/json");
    HttpResponse moved = Exchange({.url = Url("/redirect-same")});
    EXPECT_EQ(moved.url, Url("/hello"));
    HttpResponse refused = Exchange({.url = Url("/redirect-other")});
    // A refused redirect still hands back the redirecting response, so the caller can read where
    // it pointed.
    EXPECT_NE(refused.Header("Location").find("localhost"), std::string::npos);
}

// What keeps the headless runner repeatable: once AwaitTransfers says so, the next frame
// delivers every answer, whatever the transfers took.
TEST_F(HttpClientTest, AfterAwaitTransfersTheNextFrameDeliversEveryAnswer) {
    // One request succeeds and one cannot connect, to show that failures are held for the frame
    // just as answers are.
    std::optional<HttpResponse> hello, refused;
    HttpClient::Shared().Send({.url = Url("/hello")}, [&](const HttpResponse& r) { hello = r; });
    HttpClient::Shared().Send({.url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x"},
                              [&](const HttpResponse& r) { refused = r; });
    ASSERT_TRUE(HttpClient::Shared().AwaitTransfers(5));
    EXPECT_FALSE(hello || refused) << "still only delivered by a frame";
    Frame();
    ASSERT_TRUE(hello && refused);
    EXPECT_EQ(hello->body, "hello");
    EXPECT_EQ(refused->error, HttpError::Connect);

    bool slowRan = false;
    auto slow = HttpClient::Shared().Send({.url = Url("/slow")}, [&](const HttpResponse&) { slowRan = true; });
    // Giving up on the wait does not end the request, which is why it has to be cancelled
    // separately below.
    EXPECT_FALSE(HttpClient::Shared().AwaitTransfers(0.1)) << "the slow answer is 1.5 s away";
    HttpClient::Shared().Cancel(slow);
    EXPECT_TRUE(HttpClient::Shared().AwaitTransfers(1)) << "a cancelled transfer is not waited for";
    Frame();
    EXPECT_FALSE(slowRan);
    EXPECT_TRUE(HttpClient::Shared().AwaitTransfers(0)) << "nothing sent, nothing to wait for";
}

TEST_F(HttpClientTest, ACancelledRequestNeverCompletes) {
    bool ran = false;
    auto id = HttpClient::Shared().Send({.url = Url("/slow")}, [&](const HttpResponse&) { ran = true; });
    bool other = false;
    // A second request is left alone, to show that cancelling one does not disturb the others.
    HttpClient::Shared().Send({.url = Url("/hello")}, [&](const HttpResponse&) { other = true; });
    HttpClient::Shared().Cancel(id);
    ASSERT_TRUE(PumpUntil([&] { return other; }));
    // Outlasts the server's 1.5 s delay, so a late answer would have had time to arrive before the
    // two frames that could deliver it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1700));
    Frame();
    Frame();
    EXPECT_FALSE(ran);
    EXPECT_EQ(HttpClient::Shared().InFlight(), 0u);
}

// Holds a coroutine that downloads one address. The two counters stand on either side of the
// await, so a test can tell a routine that is waiting from one that has finished.
class Downloader : public engine::Component {
    MANSION_COMPONENT(Downloader, engine::Component)
public:
    // The text is taken by value because a coroutine keeps its parameters in its own frame,
    // independent of the caller's temporary.
    engine::Routine Download(std::string url) {
        ++started;
        HttpRequest request{.url = std::move(url)};
        // The routine is suspended here and goes on during a later frame, once the response is
        // handed over.
        HttpResponse r = co_await HttpClient::Shared().Fetch(std::move(request));
        body = r.body;
        status = r.status;
        ++finished;
    }
    int started = 0;
    int finished = 0;
    std::string body;
    long status = 0;
};

TEST_F(HttpClientTest, AStagedRoutineAwaitsTheResponse) {
    auto* d = engine::GameObject::Create("Downloader")->AddComponent<Downloader>();
    d->StartCoroutine(d->Download(Url("/hello")));
    // The routine runs inside StartCoroutine up to its first await, so it has started before any
    // frame is ticked.
    EXPECT_EQ(d->started, 1);
    EXPECT_EQ(d->finished, 0);
    ASSERT_TRUE(PumpUntil([&] { return d->finished == 1; }));
    EXPECT_EQ(d->body, "hello");
    EXPECT_EQ(d->status, 200);
}

TEST_F(HttpClientTest, DestroyingTheAwaitingOwnerCancelsTheRequest) {
    auto* o = engine::GameObject::Create("Downloader");
    auto* d = o->AddComponent<Downloader>();
    d->StartCoroutine(d->Download(Url("/slow")));
    EXPECT_EQ(HttpClient::Shared().InFlight(), 1u);
    engine::Destroy(o);
    Frame();
    // The answer is still more than a second away at this point, so the count can fall to zero
    // only through the cancellation.
    EXPECT_EQ(HttpClient::Shared().InFlight(), 0u);
}

TEST_F(HttpClientTest, AnUntrustedCertificateFailsVerification) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("mansion-http-tls-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
    // Makes a self-signed certificate, which no authority known to the client vouches for. The
    // name matches the host, so the name is not what makes it fail.
    std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " + key +
                       " -out " + cert + " >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) GTEST_SKIP() << "openssl cannot make a test certificate here";
    httplib::SSLServer tls(cert.c_str(), key.c_str());
    tls.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("secret", "text/plain"); });
    int port = tls.bind_to_any_port("127.0.0.1");
    std::thread t([&] { tls.listen_after_bind(); });
    while (!tls.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    HttpResponse r = Exchange({.url = "https://127.0.0.1:" + std::to_string(port) + "/"});
    EXPECT_EQ(r.error, HttpError::Tls) << r.errorText;
    // Verification happens before the request is sent, so nothing of the answer may show up in the
    // response.
    EXPECT_TRUE(r.body.empty());

    // The thread uses the local server by reference, so it has to be stopped and joined before
    // that server goes out of scope.
    tls.stop();
    t.join();
    fs::remove_all(dir);
}

}  // namespace
