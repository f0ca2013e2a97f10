#pragma once
// The revenue-server program run as a child process, for tests that stop, stall and restart it.
#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

namespace testing_support {

struct Child {
    pid_t pid = -1;
    FILE* out = nullptr;  // the child's standard output
};

Child Spawn(const std::vector<std::string>& args);
std::string ReadLine(FILE* f);
// The exit code, or -1 when the child did not exit by itself.
int Wait(pid_t pid);

class ServerProcess {
public:
    ServerProcess() = default;
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess() { Stop(); }

    // Runs `binary` with `args` plus "--port 0" and reads the port from its first line.
    bool Start(const std::string& binary, std::vector<std::string> args, std::string& error);
    void Signal(int signal) const;
    // SIGTERM (after SIGCONT, in case it is stopped) and the exit code.
    int Stop();
    int port() const { return port_; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    Child child_;
    int port_ = 0;
};

}  // namespace testing_support
