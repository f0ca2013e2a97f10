/*
 * Launches a program with its standard output tied to a pipe, learns from the first line it prints
 * which port it took, and later ends and reaps it. Start clears away an earlier child, then goes
 * through Spawn and ReadLine. Stop empties the child record, which lets the same object be started
 * again.
 */
#include "ServerProcess.h"

#include <csignal>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testing_support {

Child Spawn(const std::vector<std::string>& args) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    Child c;
    if (posix_spawn(&c.pid, args[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) c.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or reads from the pipe would not see end of file after
    // the child exits.
    close(pipeFds[1]);
    c.out = fdopen(pipeFds[0], "r");
    return c;
}

std::string ReadLine(FILE* f) {
    char buffer[4096];
    return fgets(buffer, sizeof buffer, f) ? std::string(buffer) : std::string();
}

int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool ServerProcess::Start(const std::string& binary, std::vector<std::string> args, std::string& error) {
    Stop();
    args.insert(args.begin(), binary);
    args.insert(args.end(), {"--port", "0"});
    child_ = Spawn(args);
    if (child_.pid <= 0) {
        error = "cannot run " + binary;
        return false;
    }
    std::string first = ReadLine(child_.out);
    auto at = first.find("http://127.0.0.1:");
    if (at == std::string::npos) {
        error = "the server did not say where it listens: '" + first + "'";
        Stop();
        return false;
    }
    port_ = std::stoi(first.substr(at + 17));
    return true;
}

void ServerProcess::Signal(int signal) const {
    if (child_.pid > 0) kill(child_.pid, signal);
}

int ServerProcess::Stop() {
    if (child_.pid <= 0) return -1;
    // A stopped process would leave SIGTERM pending, and Wait would block.
    kill(child_.pid, SIGCONT);
    kill(child_.pid, SIGTERM);
    int code = Wait(child_.pid);
    if (child_.out) fclose(child_.out);
    // With the pid back at -1, a second Stop, such as the destructor's, returns early.
    child_ = {};
    return code;
}

}  // namespace testing_support
