/*
 * Runs a private PostgreSQL server for tests from the installed initdb and pg_ctl. Start finds the
 * tools, makes a folder, creates the database in it and launches the server; Url then leads to the
 * socket in that folder. Both Start and Stop go through Run, which waits for the tool and turns a
 * failure into the text of its log. Stop, which the destructor also calls, ends the server and
 * deletes the folder.
 */
#include "PgCluster.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testing_support {
namespace fs = std::filesystem;

namespace {

bool HasTools(const fs::path& dir) {
    std::error_code ec;
    return fs::exists(dir / "initdb", ec) && fs::exists(dir / "pg_ctl", ec);
}

}  // namespace

// The environment variable comes first, then the installed versions, then PATH. Among versions the
// greatest path wins, so 16 is taken over 15; an empty result means no folder holds both tools.
fs::path PgCluster::BinDir() {
    if (const char* env = std::getenv("MANSION_PG_BINDIR"); env != nullptr && HasTools(env)) return env;
    std::error_code ec;
    fs::path best;
    if (fs::is_directory("/usr/lib/postgresql", ec))
        for (const auto& version : fs::directory_iterator("/usr/lib/postgresql", ec))
            if (HasTools(version.path() / "bin") && (best.empty() || version.path() > best.parent_path()))
                best = version.path() / "bin";
    if (!best.empty()) return best;
    if (const char* path = std::getenv("PATH")) {
        std::stringstream dirs(path);
        for (std::string d; std::getline(dirs, d, ':');)
            if (!d.empty() && HasTools(d)) return d;
    }
    return {};
}

PgCluster::~PgCluster() {
    Stop();
}

bool PgCluster::Run(const std::vector<std::string>& args, std::string& error) const {
    std::vector<std::string> full;
    // PostgreSQL's tools refuse to run as root, so root hands them to the postgres user.
    if (geteuid() == 0) full = {"/usr/sbin/runuser", "-u", "postgres", "--"};
    full.insert(full.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of `full`, which must not change until the spawn is
    // done.
    for (auto& a : full) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Output to a file, never to a pipe: pg_ctl's server would hold a pipe open for its life.
    std::string log = (dir_ / "tools.log").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    // Must follow the opening of stdout, since it copies whatever stdout is at that moment.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, full[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (rc != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        error = args[0] + " failed: " + text.str();
        return false;
    }
    return true;
}

bool PgCluster::Start(std::string& error, bool durable) {
    bin_ = BinDir();
    if (bin_.empty()) {
        error = "PostgreSQL's initdb and pg_ctl are not installed";
        return false;
    }
    // Keeps several clusters of one process in separate folders.
    static int serial = 0;
    dir_ = fs::temp_directory_path() /
           ("mansion-pg-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    if (geteuid() == 0) {
        const passwd* pg = getpwnam("postgres");
        if (pg == nullptr || chown(dir_.c_str(), pg->pw_uid, pg->pw_gid) != 0) {
            error = "running as root needs a \"postgres\" user to own " + dir_.string();
            return false;
        }
    }
    std::string data = (dir_ / "data").string();
    if (!Run({(bin_ / "initdb").string(), "-D", data, "-A", "trust", "-U", "mansion", "-E", "UTF8",
              "--locale=C", "--no-sync"},
             error))
        return false;
    // An empty listen_addresses turns TCP off. The port then only names the socket file inside
    // this folder, so clusters can all use 5432 at once.
    std::string options = "-p 5432 -k " + dir_.string() + " -c listen_addresses=''";
    if (!durable) options += " -c fsync=off -c synchronous_commit=off -c full_page_writes=off";
    if (!Run({(bin_ / "pg_ctl").string(), "-D", data, "-l", (dir_ / "server.log").string(), "-o", options,
              "-w", "start"},
             error))
        return false;
    // Set only once pg_ctl, told to wait by -w, reports success; after an earlier failure Stop
    // just removes the folder.
    running_ = true;
    return true;
}

void PgCluster::Stop() {
    if (running_) {
        std::string ignored;
        // Immediate mode skips the orderly shutdown, as the data is deleted next.
        Run({(bin_ / "pg_ctl").string(), "-D", (dir_ / "data").string(), "-m", "immediate", "-w", "stop"},
            ignored);
        running_ = false;
    }
    if (!dir_.empty()) {
        std::error_code ec;
        fs::remove_all(dir_, ec);
        // An empty path makes a second Stop do nothing.
        dir_.clear();
    }
}

std::string PgCluster::Url() const {
    return "postgresql://mansion@/postgres?host=" + dir_.string() + "&port=5432";
}

}  // namespace testing_support
