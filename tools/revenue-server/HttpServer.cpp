/*
 * Serves HTTP/1.x with one epoll thread and a pool of workers. The loop thread alone accepts,
 * reads, parses, writes and closes, so connection state needs no lock. A complete request becomes
 * a Job in a bounded queue; a worker runs the handler, leaves a Done in a list and wakes the loop
 * through an eventfd to send the answer. Both carry a connection id instead of a pointer, because
 * the connection may close while its request is handled. Start launches the threads, and Stop
 * joins the loop first, then the workers, before the descriptors close.
 */
#include "HttpServer.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace revenue {
namespace {

using Clock = std::chrono::steady_clock;

// The cast turns fractional seconds into the clock's own ticks, so 0.5 gives half a second and not
// zero. The steady clock keeps deadlines unmoved when the wall time is changed.
Clock::time_point After(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

const char* Reason(int status) {
    switch (status) {
        case 100:
            return "Continue";
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 411:
            return "Length Required";
        case 413:
            return "Payload Too Large";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 503:
            return "Service Unavailable";
        case 505:
            return "HTTP Version Not Supported";
        default:
            // Clients go by the number, so a handler's other codes still get a well-formed status
            // line.
            return "Status";
    }
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is defined for unsigned char values only; a plain char above 127 may be
               // negative.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The result is a view into the caller's text and lives no longer than that text.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The port is left out, so connections from one host share one key in perAddress. An address of
// another family gives an empty string.
std::string PeerAddress(const sockaddr_storage& addr) {
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(addr).sin_addr, text, sizeof text);
    else if (addr.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(addr).sin6_addr, text, sizeof text);
    return text;
}

// Draining: the answer is out and the connection is to close, but the client may still be
// sending a body that was refused; reading it away first lets the client read the answer
// instead of meeting a reset.
enum class Phase : std::uint8_t { Idle, Headers, Body, Working, Writing, Draining };

// Owned by the loop thread. The phase decides what the deadline means: it is set anew on entering
// each phase except Working, where ExpireDeadlines ignores it.
struct Connection {
    std::uint64_t id = 0;
    int fd = -1;
    std::string peer;
    Phase phase = Phase::Headers;
    Clock::time_point deadline;
    Clock::time_point waitingSince;  // when it started waiting for headers
    std::string in;                  // bytes read and not yet consumed
    std::size_t headerEnd = 0;       // offset of the body in `in`
    std::size_t bodyLength = 0;
    std::string method, path;
    bool keepAlive = true;
    std::string out;  // the answer, from `written` on still to send
    std::size_t written = 0;
    bool closeAfterWrite = false;
    bool wantsWrite = false;  // registered for EPOLLOUT
    std::size_t drained = 0;  // bytes read away while Draining
    bool peerClosed = false;  // the client closed its side
    bool masked = false;      // EPOLLIN switched off while its request is handled
};

constexpr double kDrainSeconds = 2;               // [seconds]
constexpr std::size_t kMaxDrainBytes = 4u << 20;  // then the connection closes regardless

struct Job {
    std::uint64_t connection;
    std::string method, path, body, peer;
};

struct Done {
    std::uint64_t connection;
    HttpServerAnswer answer;
};

}  // namespace

// State shared by the threads, under three locks: jobsMutex guards jobs and workersStop, doneMutex
// guards done, and countsMutex guards counts. No code here holds two of them at once, so there is
// no lock order to keep.
struct HttpServer::Loop {
    HttpServer& owner;
    HttpLimits limits;
    int listenFd = -1;
    int epollFd = -1;
    int wakeFd = -1;
    std::atomic<bool> stop{false};
    std::thread thread;
    std::vector<std::thread> workers;

    std::unordered_map<std::uint64_t, Connection> connections;  // loop thread only
    std::unordered_map<int, std::uint64_t> byFd;
    std::unordered_map<std::string, int> perAddress;
    // Starts at 1 because Run takes the epoll key 0 for the listening socket. Ids are not reused
    // as descriptors are, so a late answer cannot reach a newer connection that got the same
    // descriptor.
    std::uint64_t nextId = 1;

    std::mutex jobsMutex;
    std::condition_variable jobsReady;
    std::deque<Job> jobs;
    bool workersStop = false;

    std::mutex doneMutex;
    std::vector<Done> done;

    mutable std::mutex countsMutex;
    HttpServerCounts counts;

    explicit Loop(HttpServer& o) : owner(o) {}

    // Takes a pointer to the counter's member, so one locked function serves all the counters
    // bumped here.
    void Count(std::uint64_t HttpServerCounts::*field) {
        std::lock_guard lock(countsMutex);
        ++(counts.*field);
    }

    // An eventfd adds up its writes, so several wakes may merge into one event. Nothing is lost by
    // that, as DeliverAnswers takes the whole list each time.
    void Wake() const {
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = write(wakeFd, &one, sizeof one);
    }

    // --- connections -------------------------------------------------------------------

    void Watch(Connection& c, bool write) {
        epoll_event ev{};
        // Input is not watched while a request is handled or answered. The epoll set is
        // level-triggered and would report the same unread bytes at each wait, spinning the loop.
        bool reading = c.phase != Phase::Working && c.phase != Phase::Writing;
        ev.events =
            (reading ? static_cast<unsigned>(EPOLLIN) : 0u) | (write ? static_cast<unsigned>(EPOLLOUT) : 0u);
        ev.data.u64 = c.id;
        epoll_ctl(epollFd, EPOLL_CTL_MOD, c.fd, &ev);
        c.wantsWrite = write;
    }

    // Erases the Connection, so a reference to it is invalid afterwards; callers that go on must
    // look the id up again. An id that is already gone is ignored.
    void Close(std::uint64_t id) {
        auto it = connections.find(id);
        if (it == connections.end()) return;
        Connection& c = it->second;
        epoll_ctl(epollFd, EPOLL_CTL_DEL, c.fd, nullptr);
        close(c.fd);
        byFd.erase(c.fd);
        // Dropping the entry at zero keeps the map from growing with each address that ever
        // connected.
        if (--perAddress[c.peer] <= 0) perAddress.erase(c.peer);
        connections.erase(it);
    }

    void WaitForRequest(Connection& c, bool idle) {
        c.phase = idle ? Phase::Idle : Phase::Headers;
        // EvictLongestWaiting compares this time to find the connection that has waited longest.
        c.waitingSince = Clock::now();
        c.deadline = After(idle ? limits.idleTimeout : limits.headerTimeout);
    }

    // Best effort, without waiting: for a client about to be closed.
    static void SendAndForget(int fd, const std::string& bytes) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would end the process. MSG_DONTWAIT keeps the loop from blocking.
        [[maybe_unused]] ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }

    std::string Serialize(const HttpServerAnswer& a, bool keepAlive) const {
        std::string s = "HTTP/1.1 " + std::to_string(a.status) + " " + Reason(a.status) + "\r\n";
        s += "Content-Type: " + a.contentType + "\r\n";
        s += "Content-Length: " + std::to_string(a.body.size()) + "\r\n";
        if (a.status == 503) s += "Retry-After: 1\r\n";
        s += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
        // The Content-Length above still gives the full size, so with dropBody the client sees the
        // connection end before the promised bytes arrive.
        if (!a.dropBody) s += a.body;
        return s;
    }

    // Starts sending at once. On return the connection may already be closed, draining, or busy
    // with the next pipelined request, so callers must not rely on its old state.
    void Answer(Connection& c, const HttpServerAnswer& a, bool keepAlive) {
        // A dropped body needs the close, or the client would wait for the rest on an open
        // connection. An idle timeout of zero or less turns keep-alive off.
        keepAlive = keepAlive && !a.dropBody && limits.idleTimeout > 0;
        c.out = Serialize(a, keepAlive);
        c.written = 0;
        c.closeAfterWrite = !keepAlive;
        c.phase = Phase::Writing;
        c.deadline = After(limits.writeTimeout);
        Flush(c);
    }

    // The request cannot be read: say why and close.
    void Reject(Connection& c, int status, const std::string& reason) {
        // Never keeps the connection: after an unreadable request there is no telling where the
        // next one would begin in the buffer.
        Answer(c, owner.errorBody_(status, reason), false);
    }

    // Sends as much as the socket takes and resumes from `written` when called again. When the
    // answer is out, it either starts draining or readies the connection for its next request.
    void Flush(Connection& c) {
        while (c.written < c.out.size()) {
            ssize_t n = send(c.fd, c.out.data() + c.written, c.out.size() - c.written, MSG_NOSIGNAL);
            if (n > 0) {
                c.written += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // The socket's send buffer is full. Run calls Flush again on EPOLLOUT, and the
                // write deadline set in Answer keeps running meanwhile.
                if (!c.wantsWrite) Watch(c, true);
                return;
            }
            Close(c.id);
            return;
        }
        if (c.closeAfterWrite) {
            // Closes only the sending side, so the client sees the answer end while its remaining
            // bytes can still be read away.
            shutdown(c.fd, SHUT_WR);
            c.phase = Phase::Draining;
            c.in.clear();
            c.drained = 0;
            c.deadline = After(kDrainSeconds);
            Watch(c, false);
            c.masked = false;
            return;
        }
        c.out.clear();
        c.written = 0;
        WaitForRequest(c, true);
        // The epoll registration changes only if it was altered for this request, so an answer
        // sent in one go costs no extra system call.
        if (c.wantsWrite || c.masked) Watch(c, false);
        c.masked = false;
        // A pipelined request may already be waiting in the buffer.
        if (!c.in.empty()) Parse(c);
    }

    void Accept() {
        // Takes all waiting connections for one event, until accept4 reports that none is left.
        while (true) {
            sockaddr_storage addr{};
            socklen_t len = sizeof addr;
            int fd =
                accept4(listenFd, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR) continue;
                return;  // EAGAIN, or out of descriptors until some close
            }
            std::string peer = PeerAddress(addr);
            // Looking up a new address creates an entry with count 0, which is why the refusals
            // below erase a zero entry again.
            if (perAddress[peer] >= limits.maxPerAddress) {
                if (perAddress[peer] == 0) perAddress.erase(peer);
                Refuse(fd, "too many connections from " + peer);
                continue;
            }
            // At the limit a newcomer gets in only if a waiting connection can be closed for it.
            // With each connection busy on a request, the newcomer is refused.
            if (static_cast<int>(connections.size()) >= limits.maxConnections && !EvictLongestWaiting()) {
                if (perAddress[peer] == 0) perAddress.erase(peer);
                Refuse(fd, "the server has too many connections");
                continue;
            }
            int on = 1;
            // Sends a small answer at once instead of holding it back until earlier data is
            // acknowledged.
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            Connection c;
            c.id = nextId++;
            c.fd = fd;
            c.peer = peer;
            WaitForRequest(c, false);
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.u64 = c.id;
            if (epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &ev) != 0) {
                close(fd);
                continue;
            }
            // Counted only once epoll has the socket, because from here on Close is what takes the
            // count back.
            ++perAddress[peer];
            byFd[fd] = c.id;
            connections.emplace(c.id, std::move(c));
            Count(&HttpServerCounts::accepted);
        }
    }

    // The socket was never registered or counted, so it is closed directly and not through Close.
    void Refuse(int fd, const std::string& why) {
        SendAndForget(fd, Serialize(owner.errorBody_(503, why), false));
        close(fd);
        Count(&HttpServerCounts::refused);
    }

    bool EvictLongestWaiting() {
        // A draining connection goes first, as its answer has already been sent. It does not count
        // as evicted.
        for (auto& [id, c] : connections)
            if (c.phase == Phase::Draining) {
                Close(id);
                return true;
            }
        // Only connections waiting for a request or its headers qualify; one that is sending a
        // body, being handled or being answered is never picked.
        Connection* oldest = nullptr;
        for (auto& [id, c] : connections)
            if ((c.phase == Phase::Idle || c.phase == Phase::Headers) &&
                (oldest == nullptr || c.waitingSince < oldest->waitingSince))
                oldest = &c;
        if (oldest == nullptr) return false;
        // Only a client that has begun a request is told why; an idle one just sees the connection
        // close.
        if (oldest->phase == Phase::Headers && !oldest->in.empty())
            SendAndForget(
                oldest->fd,
                Serialize(owner.errorBody_(503, "the server needed the connection for another"), false));
        Close(oldest->id);
        Count(&HttpServerCounts::evicted);
        return true;
    }

    void Read(Connection& c) {
        // A client that writes its headers and body apart waits, under Nagle, for our
        // acknowledgement of the first; delaying it would cost every such request 40 ms.
        int on = 1;
        setsockopt(c.fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
        char buffer[16384];
        while (true) {
            ssize_t n = recv(c.fd, buffer, sizeof buffer, 0);
            if (n > 0 && c.phase == Phase::Draining) {
                c.drained += static_cast<std::size_t>(n);
                if (c.drained > kMaxDrainBytes) {
                    Close(c.id);
                    return;
                }
                continue;
            }
            if (n > 0) {
                // The first bytes of a new request replace the idle deadline with the header
                // deadline. Later bytes do not extend it, so headers that trickle in still run out
                // of time.
                if (c.phase == Phase::Idle) WaitForRequest(c, false);
                c.in.append(buffer, static_cast<std::size_t>(n));
                // Enough to decide on: parse before reading more than one request's worth.
                if (c.in.size() > limits.maxHeaderBytes + limits.maxBodyBytes) break;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            if (n < 0 || c.phase == Phase::Draining || c.in.empty()) {
                Close(c.id);  // a reset, or closed with nothing left to answer
                return;
            }
            // Closed after sending: a whole request in the buffer is still served (its answer
            // may find nobody, but the record it carries is stored).
            c.keepAlive = false;
            c.peerClosed = true;
            break;
        }
        if (c.phase == Phase::Draining) return;
        // Parse may answer and close the connection, destroying c, so what is needed afterwards is
        // copied first.
        std::uint64_t id = c.id;
        bool peerClosed = c.peerClosed;
        Parse(c);
        auto it = connections.find(id);
        // The client can send no more, so a request that is still incomplete will stay so and the
        // connection closes. One being handled or answered is left to finish.
        if (peerClosed && it != connections.end() && it->second.phase != Phase::Working &&
            it->second.phase != Phase::Writing)
            Close(id);
    }

    // Moves the connection as far as the buffered bytes allow: headers, then body, then a queued
    // job. It returns early when more bytes are needed, and Read calls it again when they come.
    void Parse(Connection& c) {
        std::uint64_t id = c.id;
        if (c.phase == Phase::Idle && !c.in.empty()) WaitForRequest(c, false);
        if (c.phase == Phase::Headers) {
            // For "GET / HTTP/1.1", "Host: a" and the blank line, the first line takes 14 bytes,
            // its line break 2 and the header 7, so end is 23 and the body starts at 27.
            std::size_t end = c.in.find("\r\n\r\n");
            if (end == std::string::npos) {
                // Without this check a client that never ends its headers could grow the buffer
                // until the deadline.
                if (c.in.size() > limits.maxHeaderBytes)
                    Reject(c, 431,
                           "the request headers are larger than " + std::to_string(limits.maxHeaderBytes) +
                               " bytes");
                return;
            }
            if (end > limits.maxHeaderBytes) {
                Reject(c, 431,
                       "the request headers are larger than " + std::to_string(limits.maxHeaderBytes) +
                           " bytes");
                return;
            }
            if (!ParseHeaders(c, std::string_view(c.in).substr(0, end))) return;
            c.headerEnd = end + 4;
            c.phase = Phase::Body;
            c.deadline = After(limits.bodyTimeout);
        }
        if (c.phase != Phase::Body) return;
        // The buffer holds at least the headers here, so the subtraction cannot wrap. A request
        // without a body has length 0 and passes at once.
        if (c.in.size() - c.headerEnd < c.bodyLength) return;
        Job job;
        job.connection = id;
        job.method = std::move(c.method);
        job.path = std::move(c.path);
        job.body = c.in.substr(c.headerEnd, c.bodyLength);
        job.peer = c.peer;
        // Bytes after the body belong to a pipelined request. They stay in the buffer until Flush
        // has sent this answer and parses them.
        c.in.erase(0, c.headerEnd + c.bodyLength);
        c.headerEnd = 0;
        c.phase = Phase::Working;
        {
            std::lock_guard lock(jobsMutex);
            // The limit covers waiting jobs only, not those a worker has taken: one worker and a
            // length of 1 allow one job running and one waiting.
            if (static_cast<int>(jobs.size()) < limits.queueLength) {
                jobs.push_back(std::move(job));
                jobsReady.notify_one();
                return;
            }
        }
        Count(&HttpServerCounts::busy);
        Answer(c, owner.errorBody_(503, "the server is busy; send the record again shortly"), false);
    }

    // False when the connection was answered with an error instead.
    bool ParseHeaders(Connection& c, std::string_view head) {
        std::size_t lineEnd = head.find("\r\n");
        std::string_view requestLine = head.substr(0, lineEnd);
        std::size_t s1 = requestLine.find(' ');
        // In "GET /a HTTP/1.1" the spaces are at 3 and 6, giving the method "GET", the target "/a"
        // and the rest as the version. A space at 0 or two in a row would leave a part empty.
        std::size_t s2 = s1 == std::string_view::npos ? s1 : requestLine.find(' ', s1 + 1);
        if (s1 == std::string_view::npos || s2 == std::string_view::npos || s1 == 0 || s2 == s1 + 1) {
            Reject(c, 400, "the request line is not METHOD PATH HTTP/1.1");
            return false;
        }
        std::string_view version = requestLine.substr(s2 + 1);
        if (version != "HTTP/1.1" && version != "HTTP/1.0") {
            Reject(c, version.starts_with("HTTP/") ? 505 : 400, "only HTTP/1.0 and HTTP/1.1 are served");
            return false;
        }
        c.method = std::string(requestLine.substr(0, s1));
        std::string_view target = requestLine.substr(s1 + 1, s2 - s1 - 1);
        // The query is cut off, so "/a?x=1" reaches the handler as "/a".
        c.path = std::string(target.substr(0, target.find('?')));
        // HTTP/1.1 keeps the connection by default and HTTP/1.0 closes it; a Connection header
        // below may change either.
        c.keepAlive = version == "HTTP/1.1";
        c.bodyLength = 0;
        bool expectContinue = false;
        bool haveLength = false;
        std::string_view rest =
            lineEnd == std::string_view::npos ? std::string_view() : head.substr(lineEnd + 2);
        while (!rest.empty()) {
            std::size_t e = rest.find("\r\n");
            std::string_view line = rest.substr(0, e);
            rest = e == std::string_view::npos ? std::string_view() : rest.substr(e + 2);
            std::size_t colon = line.find(':');
            if (colon == std::string_view::npos || colon == 0) {
                Reject(c, 400, "a header line has no name");
                return false;
            }
            std::string_view name = line.substr(0, colon);
            std::string_view value = Trim(line.substr(colon + 1));
            if (EqualsNoCase(name, "Content-Length")) {
                std::size_t length = 0;
                auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
                // The whole value must be digits that fit: "12x" stops early, and an empty or
                // overflowing value sets ec. A repeated header passes only if it gives the same
                // length.
                if (ec != std::errc() || ptr != value.data() + value.size() ||
                    (haveLength && length != c.bodyLength)) {
                    Reject(c, 400, "the Content-Length is not one whole number");
                    return false;
                }
                // Decided from the header alone, so an oversized body is refused before it is
                // collected.
                if (length > limits.maxBodyBytes) {
                    Reject(c, 413,
                           "the record is larger than " + std::to_string(limits.maxBodyBytes) + " bytes");
                    return false;
                }
                c.bodyLength = length;
                haveLength = true;
            } else if (EqualsNoCase(name, "Transfer-Encoding")) {
                // Without a stated length the end of a chunked body could not be found, and its
                // bytes would be taken for the next request.
                Reject(c, 501, "bodies are taken with a Content-Length only");
                return false;
            } else if (EqualsNoCase(name, "Connection")) {
                if (EqualsNoCase(value, "close")) c.keepAlive = false;
                if (EqualsNoCase(value, "keep-alive")) c.keepAlive = true;
            } else if (EqualsNoCase(name, "Expect")) {
                expectContinue = EqualsNoCase(value, "100-continue");
            }
        }
        // Comes after the headers, so that a "Connection: keep-alive" cannot undo what Read found
        // out.
        if (c.peerClosed) c.keepAlive = false;
        // Such a client holds its body back until it is told to go on. With no body to come, there
        // is nothing to invite.
        if (expectContinue && c.bodyLength > 0) SendAndForget(c.fd, "HTTP/1.1 100 Continue\r\n\r\n");
        return true;
    }

    void ExpireDeadlines() {
        auto now = Clock::now();
        // The ids are collected first because Close erases from the map that is being walked.
        std::vector<std::uint64_t> expired;
        // A handler's running time is not limited here: a Working connection waits for its answer
        // however long that takes.
        for (auto& [id, c] : connections)
            if (c.phase != Phase::Working && c.deadline <= now) expired.push_back(id);
        for (std::uint64_t id : expired) {
            auto it = connections.find(id);
            if (it == connections.end()) continue;
            Connection& c = it->second;
            // An idle connection running out and a drain ending are normal, so neither counts as a
            // timeout.
            if (c.phase != Phase::Idle && c.phase != Phase::Draining) Count(&HttpServerCounts::timedOut);
            // A late answer gets no 408, since part of it may already be sent and a second status
            // line would land inside it.
            if (c.phase == Phase::Headers && !c.in.empty())
                SendAndForget(
                    c.fd,
                    Serialize(owner.errorBody_(408, "the request headers did not arrive in time"), false));
            else if (c.phase == Phase::Body)
                SendAndForget(
                    c.fd, Serialize(owner.errorBody_(408, "the request body did not arrive in time"), false));
            Close(id);
        }
    }

    void DeliverAnswers() {
        std::vector<Done> ready;
        {
            std::lock_guard lock(doneMutex);
            // Swapping under the lock keeps it short; workers can add answers while this batch is
            // being sent.
            ready.swap(done);
        }
        for (Done& d : ready) {
            auto it = connections.find(d.connection);
            if (it == connections.end()) continue;  // the client went away meanwhile
            Answer(it->second, d.answer, it->second.keepAlive);
        }
    }

    void Run() {
        epoll_event events[256];
        auto nextSweep = Clock::now();
        while (!stop.load()) {
            // The 50 ms limit lets the deadline sweep and the stop flag be checked even when no
            // socket is active.
            int n = epoll_wait(epollFd, events, 256, 50);
            for (int i = 0; i < n; ++i) {
                std::uint64_t key = events[i].data.u64;
                // Keys 0 and all ones stand for the listening socket and the wake eventfd; other
                // keys are connection ids.
                if (key == 0) {
                    Accept();
                    continue;
                }
                if (key == ~std::uint64_t{0}) {
                    std::uint64_t count = 0;
                    // Reading resets the eventfd's count to zero; otherwise it would stay readable
                    // and wake the loop again at once.
                    [[maybe_unused]] ssize_t r = read(wakeFd, &count, sizeof count);
                    DeliverAnswers();
                    continue;
                }
                auto it = connections.find(key);
                // An earlier event in this same batch may have closed the connection, for example
                // by evicting it in Accept.
                if (it == connections.end()) continue;
                Connection& c = it->second;
                if (events[i].events & (EPOLLERR | EPOLLHUP)) {
                    Close(key);
                    continue;
                }
                if ((events[i].events & EPOLLOUT) && c.phase == Phase::Writing) Flush(c);
                // Flush may have closed the connection, and c must not be touched then.
                if (connections.count(key) == 0) continue;
                if ((events[i].events & EPOLLIN) &&
                    (c.phase == Phase::Working || c.phase == Phase::Writing)) {
                    // A client that sends on before its answer: hold its bytes in the socket
                    // until the answer is out (the mask is restored then).
                    Watch(c, c.wantsWrite);
                    // Tells Flush to switch EPOLLIN back on even if it never had to wait for
                    // EPOLLOUT.
                    c.masked = true;
                    continue;
                }
                if (events[i].events & EPOLLIN) Read(c);
            }
            if (Clock::now() >= nextSweep) {
                ExpireDeadlines();
                nextSweep = Clock::now() + std::chrono::milliseconds(50);
            }
        }
    }

    void Work() {
        while (true) {
            Job job;
            {
                std::unique_lock lock(jobsMutex);
                jobsReady.wait(lock, [&] { return workersStop || !jobs.empty(); });
                // An empty queue after the wait means that Stop was called, so the worker ends.
                if (jobs.empty()) return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            // Runs with no lock held, so handlers run in parallel when there are several workers
            // and must allow for that.
            HttpServerAnswer answer = owner.handler_({job.method, job.path, job.body, job.peer});
            {
                std::lock_guard lock(doneMutex);
                done.push_back({job.connection, std::move(answer)});
            }
            // Comes after the answer is in the list, so the loop finds it there when it wakes.
            Wake();
        }
    }

    // Both the loop thread and the workers must have ended by now, as they use these descriptors
    // without a lock. Those still at -1 were never opened by a failed Start.
    ~Loop() {
        for (auto& [id, c] : connections) close(c.fd);
        if (listenFd >= 0) close(listenFd);
        if (wakeFd >= 0) close(wakeFd);
        if (epollFd >= 0) close(epollFd);
    }
};

HttpServer::HttpServer(Handler handler, ErrorBody errorBody)
    : handler_(std::move(handler)), errorBody_(std::move(errorBody)) {}

HttpServer::~HttpServer() {
    Stop();
}

bool HttpServer::Start(const std::string& host, int port, const HttpLimits& limits, std::string& error) {
    // A second Start replaces the running server. If it then fails, the server stays stopped.
    Stop();
    auto loop = std::make_unique<Loop>(*this);
    loop->limits = limits;
    // Limits below 1 are raised to 1: with no worker or no queue slot no request could be handled,
    // and with no connection allowed none accepted.
    loop->limits.workers = std::max(1, limits.workers);
    loop->limits.queueLength = std::max(1, limits.queueLength);
    loop->limits.maxConnections = std::max(1, limits.maxConnections);
    loop->limits.maxPerAddress = std::max(1, limits.maxPerAddress);

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) {
        error = "cannot listen on " + host + ":" + service + " (not an address of this machine)";
        return false;
    }
    int fd = socket(found->ai_family, found->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, found->ai_protocol);
    int on = 1;
    // Allows a restart to bind the port while old connections on it are still in TIME_WAIT.
    if (fd >= 0) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    bool bound = fd >= 0 && bind(fd, found->ai_addr, found->ai_addrlen) == 0 && listen(fd, 1024) == 0;
    freeaddrinfo(found);
    if (!bound) {
        error = "cannot listen on " + host + ":" + service + ": " + std::strerror(errno);
        if (fd >= 0) close(fd);
        return false;
    }
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    // Read back from the socket because port 0 lets the system choose a free one.
    port_ = ntohs(addr.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(addr).sin6_port
                                             : reinterpret_cast<sockaddr_in&>(addr).sin_port);
    loop->listenFd = fd;
    loop->epollFd = epoll_create1(EPOLL_CLOEXEC);
    loop->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = 0;
    epoll_ctl(loop->epollFd, EPOLL_CTL_ADD, fd, &ev);
    ev.data.u64 = ~std::uint64_t{0};
    epoll_ctl(loop->epollFd, EPOLL_CTL_ADD, loop->wakeFd, &ev);

    // The threads keep this raw pointer. Moving the unique_ptr into loop_ leaves the object where
    // it is, so the pointer holds until Stop resets it.
    Loop* l = loop.get();
    for (int i = 0; i < l->limits.workers; ++i) l->workers.emplace_back([l] { l->Work(); });
    l->thread = std::thread([l] { l->Run(); });
    loop_ = std::move(loop);
    running_ = true;
    return true;
}

// Drops queued jobs and waits for those already in a handler, so it takes as long as the slowest
// of them. Without a running loop it does nothing.
void HttpServer::Stop() {
    if (!loop_) return;
    loop_->stop = true;
    loop_->Wake();
    // Once the loop has ended nothing adds jobs, so the queue cleared below stays empty.
    if (loop_->thread.joinable()) loop_->thread.join();
    {
        std::lock_guard lock(loop_->jobsMutex);
        // Set under the mutex so that a worker between checking the condition and going to sleep
        // cannot miss the wake-up.
        loop_->workersStop = true;
        loop_->jobs.clear();
    }
    loop_->jobsReady.notify_all();
    for (std::thread& t : loop_->workers) t.join();
    // Must follow the joins: a worker finishing its last job still writes to the eventfd, which
    // this closes.
    loop_.reset();
    running_ = false;
}

HttpServerCounts HttpServer::counts() const {
    // The counters live in the loop, so they start from zero after each Start and are gone after
    // Stop.
    if (!loop_) return {};
    HttpServerCounts c;
    {
        std::lock_guard lock(loop_->countsMutex);
        c = loop_->counts;
    }
    std::lock_guard lock(loop_->jobsMutex);
    // The queue length is read at this moment under its own lock, so it may be slightly newer than
    // the counters copied above.
    c.queued = loop_->jobs.size();
    return c;
}

}  // namespace revenue
