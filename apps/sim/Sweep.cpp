/*
 * Runs many simulated players as child processes of this same program, under one or more remote
 * configurations, and gathers what they leave on disk into one report. RunSweep checks its
 * options, writes the manifest and the configurations, queues one job per player and variant, and
 * hands the queue to RunJobs. Arguments go to a player through PlayerArgs; an exit status,
 * stderr.txt and result.json come back. Seeds and styles depend on the base seed, the player's
 * number and the game time, not on the variant, so shards can run apart and RunSweepMerge can join
 * their folders later.
 */
#include "Sweep.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>

#include "HostSetup.h"
#include "ReportHtml.h"
#include "SweepResults.h"
#include "engine/scene/Content.h"

namespace sim {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Impression records go to a loopback port that nothing serves (below 1024, so no user's
// revenue server sits there): each post fails at once and the same way in every run, and no
// simulated player's record ever lands in a real store.
constexpr const char* kNoRevenueServer = "http://127.0.0.1:1";
// What a player's folder keeps of its standard error.
constexpr std::size_t kStderrLinesKept = 40;

// One step of the SplitMix64 generator. The caller's state moves on with each call, so the number
// and order of calls decide what every later draw returns; the arithmetic is meant to wrap.
std::uint64_t SplitMix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53: the result
// is in [0, 1) and never 1, which the floor() and the weight search in DrawStyle count on.
double Uniform(std::uint64_t& state) {
    return static_cast<double>(SplitMix(state) >> 11) * 0x1.0p-53;
}

// 64-bit FNV-1a, prefixed with its name. The bytes are taken as unsigned, or those from 0x80 up
// would be sign-extended before the xor and change the hash. The text is 8 + 16 characters, so the
// buffer has room to spare.
std::string Fnv1a(const std::string& text) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ULL;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "fnv1a64:%016llx", static_cast<unsigned long long>(h));
    return buffer;
}

// "300", "12.5": a number of seconds on a command line.
std::string Word(double v) {
    // Ten significant digits drop the noise of binary fractions: 3 * 0.05 prints as 0.15, not
    // 0.15000000000000002.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.10g", v);
    return buffer;
}

// Leaves `out` alone when the file cannot be opened. An empty file counts as read and gives an
// empty string.
bool ReadBytes(const fs::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    out = s.str();
    return static_cast<bool>(in) || in.eof();
}

// One remote configuration under test. The name also serves as a file name under variants/ and as
// part of the players' folders.
struct Variant {
    std::string name;
    std::string config;  // the file's bytes
    std::string hash;
};

// Reads "K/M", this machine's part of a sweep split in M. No text means the whole sweep, 1/1.
// "2/4" gives index 2 and count 4; "0/4" and "5/4" match the shape but are refused by the range
// check, by which time `index` and `count` have been overwritten.
bool ParseShard(const std::string& text, int& index, int& count, std::string& error) {
    // Nine digits at most keep std::stoi below within an int: 999999999 fits, while a longer
    // number could make it throw.
    static const std::regex shape(R"(([0-9]{1,9})/([0-9]{1,9}))");
    std::smatch m;
    if (text.empty()) {
        index = count = 1;
        return true;
    }
    if (std::regex_match(text, m, shape)) {
        index = std::stoi(m[1]);
        count = std::stoi(m[2]);
        if (index >= 1 && count >= 1 && index <= count) return true;
    }
    error = "--shard: expects K/M with 1 <= K <= M, got '" + text + "'";
    return false;
}

// Fills `out` with the file's exact bytes, which the players will be given, and a hash of the
// parsed settings, which tells sweeps apart. `flag` only opens the error message, so the same
// checks serve --variant and the shipped configuration.
bool ReadVariant(const std::string& name, const fs::path& file, const std::string& flag, Variant& out,
                 std::string& error) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        error = flag + ": no such file '" + file.string() + "'";
        return false;
    }
    std::string bytes;
    if (!ReadBytes(file, bytes)) {
        error = flag + ": cannot read '" + file.string() + "'";
        return false;
    }
    // With exceptions off, a syntax error comes back as a discarded value and is refused below
    // like any JSON that is not an object.
    nlohmann::json j = nlohmann::json::parse(bytes, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = flag + ": '" + file.string() + "' is not a JSON object";
        return false;
    }
    // The keys sorted and the blanks gone: the same settings hash alike however they are laid out.
    out = {name, bytes, Fnv1a(j.dump())};
    return true;
}

// Gives at least one variant on success: the shipped configuration under the name "baseline" when
// none is named, else those of --variant in the order given. The content has to be set up before
// Resolve can look for the shipped file.
bool ReadVariants(const SweepOptions& o, std::vector<Variant>& variants, std::string& error) {
    static const std::regex name(R"([A-Za-z0-9_-]+)");
    if (o.variants.empty()) {
        // The remote configuration the game ships with.
        if (!host::SetUpContent(o.content, error)) return false;
        auto shipped = engine::Content::Resolve("config/remote/default.json", error);
        if (!shipped) return false;
        Variant v;
        if (!ReadVariant("baseline", *shipped, "the shipped remote configuration", v, error)) return false;
        variants.push_back(std::move(v));
        return true;
    }
    std::set<std::string> seen;
    for (const std::string& given : o.variants) {
        // Splits at the first '=', so the path may hold others: "a=x=1.json" is variant "a" with
        // the file "x=1.json". An empty name gets past this check and is refused by the pattern,
        // which needs one character or more.
        const auto eq = given.find('=');
        if (eq == std::string::npos || eq + 1 == given.size()) {
            error = "--variant: expects NAME=REMOTE_CONFIG.json, got '" + given + "'";
            return false;
        }
        const std::string n = given.substr(0, eq);
        // The name ends up in paths, so a '/' or a '.' in it could lead out of the sweep's folder.
        if (!std::regex_match(n, name)) {
            error = "--variant: the name '" + n + "' is not made of letters, digits, '_' and '-' alone";
            return false;
        }
        if (!seen.insert(n).second) {
            error = "--variant: the name '" + n + "' is given twice";
            return false;
        }
        Variant v;
        if (!ReadVariant(n, given.substr(eq + 1), "--variant " + n, v, error)) return false;
        variants.push_back(std::move(v));
    }
    return true;
}

// The output folder may be new, empty, or hold this very sweep (run again: each player starts
// over). Anything else is somebody's results and is left alone.
bool CheckOut(const fs::path& out, const SweepManifest& manifest, const std::string& flag,
              std::string& error) {
    std::error_code ec;
    if (!fs::exists(out, ec)) return true;
    if (!fs::is_directory(out, ec)) {
        error = flag + ": '" + out.string() + "' is not a folder";
        return false;
    }
    const fs::path file = out / "sweep.json";
    if (fs::exists(file, ec)) {
        std::string text, why;
        SweepManifest there;
        // An unreadable file is passed on as JSON null and a malformed one as a discarded value,
        // so FromJson judges both and `why` tells the user.
        const nlohmann::json j =
            ReadBytes(file, text) ? nlohmann::json::parse(text, nullptr, false) : nlohmann::json();
        if (!SweepManifest::FromJson(j, there, why)) {
            error =
                flag + ": '" + out.string() + "' holds a sweep.json this program cannot read (" + why + ")";
            return false;
        }
        // The shard is compared apart from Difference(), because RunSweepMerge uses Difference()
        // on shards of one sweep, whose indexes must differ. Running shard 2/4 into the folder of
        // shard 1/4 is therefore refused here, though the settings agree.
        std::string difference = manifest.Difference(there, "it", "this sweep");
        if (difference.empty() &&
            (there.shardIndex != manifest.shardIndex || there.shardCount != manifest.shardCount))
            difference = "shard: " + std::to_string(there.shardIndex) + "/" +
                         std::to_string(there.shardCount) + " in it, " + std::to_string(manifest.shardIndex) +
                         "/" + std::to_string(manifest.shardCount) + " in this sweep";
        if (!difference.empty()) {
            error = flag + ": '" + out.string() + "' holds another sweep's results (" + difference +
                    "); name another folder or remove it";
            return false;
        }
        return true;
    }
    if (!fs::is_empty(out, ec)) {
        error = flag + ": '" + out.string() + "' is not empty and holds no sweep; name another folder";
        return false;
    }
    return true;
}

// Writes what the players read, variants/NAME.json, and then sweep.json, by which CheckOut and
// RunSweepMerge recognize a sweep's folder. The manifest goes last, so on a first run its presence
// means the configurations were written before it.
bool WriteManifest(const fs::path& dir, const SweepManifest& manifest, const std::vector<Variant>& variants,
                   std::string& error) {
    std::error_code ec;
    fs::create_directories(dir / "variants", ec);
    if (ec) {
        error = "cannot make the folder " + (dir / "variants").string() + ": " + ec.message();
        return false;
    }
    for (const Variant& v : variants)
        if (!html::WriteText((dir / "variants" / (v.name + ".json")).string(), "configuration", v.config,
                             error))
            return false;
    return html::WriteText((dir / "sweep.json").string(), "sweep manifest", manifest.ToJson().dump(2) + "\n",
                           error);
}

// One player of one variant, waiting, running or done.
struct Job {
    std::size_t variant = 0;
    int player = 0;
    std::uint64_t seed = 0;
    std::vector<std::string> args;
    fs::path folder;  // relative to the sweep's folder
};

// Starts `exe` with `args` in `cwd`, its standard error into `errFile`, nothing through a
// shell. -1 when it cannot start.
pid_t Launch(const std::string& exe, const std::vector<std::string>& args, const fs::path& cwd,
             const fs::path& errFile) {
    // Everything that allocates is done before fork(): `argv` points into the strings of `words`,
    // which must not change from here on, and the child gets its own copy of both.
    std::vector<std::string> words;
    words.push_back(exe);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const std::string dir = cwd.string(), err = errFile.string();
    // The parent leaves here with the child's pid, or with -1 when fork() failed. The caller must
    // reap the child.
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    // The child: only calls that are safe between fork and exec.
    sigset_t none;
    // RunJobs has SIGCHLD blocked at this point, and a signal mask survives exec: without the
    // reset the player would run with it blocked too.
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const int devNull = ::open("/dev/null", O_RDWR);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // 127 is the code for any failure before the player's own code runs; RunJobs reads it,
    // together with an empty stderr.txt, as "could not be started". _exit() rather than exit()
    // keeps the child from flushing the parent's buffered output a second time.
    if (devNull < 0 || errFd < 0 || ::chdir(dir.c_str()) != 0) ::_exit(127);
    ::dup2(devNull, STDIN_FILENO);
    ::dup2(devNull, STDOUT_FILENO);
    ::dup2(errFd, STDERR_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

// Keeps the last lines of a player's standard error; returns the last one.
std::string TrimStderr(const fs::path& file) {
    // Called once the player has ended, since the file is rewritten in place. Only the kept lines
    // are ever in memory: of 100 lines, 61 to 100 remain.
    std::ifstream in(file);
    std::deque<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
        if (lines.size() > kStderrLinesKept) lines.pop_front();
    }
    in.close();
    std::error_code ec;
    // A player that said nothing leaves no stderr.txt, and the empty string returned is what lets
    // RunJobs tell a failed start from a player that exited with 127 itself.
    if (lines.empty()) {
        fs::remove(file, ec);
        return {};
    }
    std::ofstream out(file, std::ios::trunc);
    for (const std::string& l : lines) out << l << "\n";
    return lines.back();
}

// Rounds to whole seconds before choosing the form, so 3599.6 gives "1:00:00" and not "60:00".
// 3725.4 gives "1:02:05", and 59.6 gives "1:00".
std::string Duration(double seconds) {
    const long s = std::lround(seconds);
    char buffer[32];
    if (s >= 3600)
        std::snprintf(buffer, sizeof buffer, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(buffer, sizeof buffer, "%ld:%02ld", s / 60, s % 60);
    return buffer;
}

// Players done, the rate and the time left: a bar redrawn in place on a terminal, else a line
// at every tenth of the players or half a minute.
class Progress {
public:
    Progress(std::ostream& err, std::size_t total, bool tty)
        : err_(err), total_(total), tty_(tty), start_(Clock::now()), lastLine_(start_) {}

    // To be called once for each job, also for one that never started; otherwise the count would
    // not reach the total and the last line or full bar would not be drawn.
    void Done(bool failed) {
        ++done_;
        failed_ += failed ? 1 : 0;
        Draw(false);
    }
    // A line of its own, the bar drawn again under it.
    void Say(const std::string& line) {
        if (tty_ && drawn_) err_ << "\r\033[K";
        err_ << line << "\n";
        if (tty_) Draw(true);
    }
    // Called on every turn of the wait loop, so the times keep moving while no player ends.
    void Tick() { Draw(false); }
    void End() {
        if (tty_ && drawn_) err_ << "\n";
        err_.flush();
    }
    double Elapsed() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

private:
    // The rate is the average since the start. With 20 of 100 players done in 50 s it is 0.40
    // players/s, and the 80 left take about 200 s, "3:20". Until a player is done there is no rate
    // to divide by, and both figures are left out.
    std::string Status() const {
        const double elapsed = Elapsed();
        std::ostringstream o;
        o << done_ << "/" << total_ << " players";
        if (failed_ > 0) o << " (" << failed_ << " failed)";
        if (done_ > 0 && elapsed > 0) {
            const double rate = static_cast<double>(done_) / elapsed;
            char r[32];
            std::snprintf(r, sizeof r, "%.2f", rate);
            o << ", " << r << " players/s";
            if (done_ < total_)
                o << ", about " << Duration(static_cast<double>(total_ - done_) / rate) << " left";
        }
        o << ", " << Duration(elapsed) << " so far";
        return o.str();
    }
    // `force` matters on a terminal only, where Say() has just wiped the bar and it must come back
    // at once.
    void Draw(bool force) {
        const auto now = Clock::now();
        if (tty_) {
            // At most five redraws a second, but the final state is drawn without waiting.
            if (!force && now - lastLine_ < std::chrono::milliseconds(200) && done_ < total_) return;
            constexpr std::size_t kWidth = 30;
            // In whole cells: 20 of 100 players fill 6 of the 30. A sweep with no players shows a
            // full bar instead of dividing by zero.
            const std::size_t filled = total_ > 0 ? done_ * kWidth / total_ : kWidth;
            err_ << "\r\033[K[" << std::string(filled, '#') << std::string(kWidth - filled, '.') << "] "
                 << Status();
            err_.flush();
            drawn_ = true;
            lastLine_ = now;
            return;
        }
        // With 105 players a line comes at 10, 20 and so on to 100, then at 105; with fewer than
        // 20, at each one. Comparing with lastDone_ keeps Tick() from printing the same count
        // again and from printing a line at zero.
        const std::size_t tenth = std::max<std::size_t>(1, total_ / 10);
        const bool step = done_ != lastDone_ && (done_ % tenth == 0 || done_ == total_);
        if (step || now - lastLine_ >= std::chrono::seconds(30)) {
            err_ << "mansion-sim sweep: " << Status() << "\n";
            err_.flush();
            lastLine_ = now;
            lastDone_ = done_;
        }
    }

    std::ostream& err_;
    std::size_t total_, done_ = 0, failed_ = 0, lastDone_ = 0;
    bool tty_;
    bool drawn_ = false;
    // The order matters: members are initialized as declared, and the constructor sets lastLine_
    // from start_.
    Clock::time_point start_, lastLine_;
};

// Runs the jobs, `jobs` at a time; false when some player failed (each told on `err`).
bool RunJobs(const fs::path& dir, const std::vector<Variant>& variants, std::vector<Job>& queue, int jobs,
             std::ostream& err) {
    std::error_code ec;
    // The players run the very program that is running now, wherever it was started from and
    // whatever the current folder is.
    const std::string exe = fs::read_symlink("/proc/self/exe", ec).string();
    // SIGCHLD stays pending, so the wait below wakes as soon as a player ends.
    sigset_t childMask, previous;
    sigemptyset(&childMask);
    sigaddset(&childMask, SIGCHLD);
    sigprocmask(SIG_BLOCK, &childMask, &previous);

    Progress progress(err, queue.size(), ::isatty(STDERR_FILENO) == 1);
    // Points into `queue`, which must not grow or move while players run.
    std::map<pid_t, const Job*> running;
    std::size_t next = 0;
    bool allRan = true;
    auto fail = [&](const Job& job, const std::string& why) {
        allRan = false;
        progress.Say("mansion-sim sweep: " + variants[job.variant].name + " player " +
                     std::to_string(job.player) + " (seed " + std::to_string(job.seed) + ") failed: " + why);
    };
    while (next < queue.size() || !running.empty()) {
        while (next < queue.size() && running.size() < static_cast<std::size_t>(jobs)) {
            const Job& job = queue[next++];
            const pid_t pid = Launch(exe, job.args, dir, dir / job.folder / "stderr.txt");
            // No child exists, so nothing will be reaped for this job: it is counted here, and the
            // next one is tried.
            if (pid < 0) {
                fail(job, "it could not be started");
                progress.Done(true);
                continue;
            }
            running.emplace(pid, &job);
        }
        // With `jobs` at least 1, this is reached only when the queue is used up and its last
        // players could not be started; the outer loop then ends instead of waiting for nobody.
        if (running.empty()) continue;
        const timespec wait{0, 250'000'000};
        // Returns on a player's end or after a quarter of a second, whichever is first. The result
        // is not needed: waitpid below finds out who ended, and the timeout keeps the progress
        // moving.
        sigtimedwait(&childMask, nullptr, &wait);
        for (int status = 0;;) {
            // Pending SIGCHLDs do not queue up, so one wake can stand for several players. Reaping
            // goes on until nobody else has ended; stopping after one would leave the others'
            // places idle until a later wake.
            const pid_t pid = ::waitpid(-1, &status, WNOHANG);
            if (pid <= 0) break;
            auto it = running.find(pid);
            if (it == running.end()) continue;
            // Refers to the job in the queue, not to the map's entry, so it stays valid after the
            // erase.
            const Job& job = *it->second;
            running.erase(it);
            const fs::path stderrFile = job.folder / "stderr.txt";
            const std::string last = TrimStderr(dir / stderrFile);
            // The order of the cases counts. A 127 with an empty stderr is Launch giving up; a 127
            // with something said falls through to the plain exit code. The signal is tested
            // before the exit status, which has a meaning only for a normal exit. Even exit code 0
            // is a failure without a result.json, and since RunSweep empties the player's folder
            // first, the file cannot be left from an earlier run.
            bool failed = true;
            if (WIFEXITED(status) && WEXITSTATUS(status) == 127 && last.empty())
                fail(job, "it could not be started (exit code 127)");
            else if (WIFSIGNALED(status))
                fail(job, std::string("killed by signal ") + std::to_string(WTERMSIG(status)) +
                              "; its last lines are in " + stderrFile.string());
            else if (WEXITSTATUS(status) != 0)
                fail(job, "exit code " + std::to_string(WEXITSTATUS(status)) + "; its last lines are in " +
                              stderrFile.string() + (last.empty() ? "" : ": " + last));
            else if (!fs::is_regular_file(dir / job.folder / "result.json", ec))
                fail(job, "it ended without writing " + (job.folder / "result.json").string());
            else
                failed = false;
            progress.Done(failed);
        }
        progress.Tick();
    }
    progress.End();
    // Puts back the caller's mask, so blocking SIGCHLD does not outlast the sweep.
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return allRan;
}

// Lists the outcomes variant by variant and by player within each, for the players this manifest's
// shard runs. `folderOf` gives the sweep folder a player is in: the same one for all in RunSweep,
// the shard's own in RunSweepMerge.
std::vector<PlayerOutcome> ReadOutcomes(const SweepManifest& manifest,
                                        const std::function<fs::path(int player)>& folderOf) {
    std::vector<PlayerOutcome> outcomes;
    for (std::size_t v = 0; v < manifest.variants.size(); ++v)
        for (int i = 0; i < manifest.players; ++i)
            if (manifest.Runs(i)) outcomes.push_back(ReadPlayer(folderOf(i), manifest, v, i));
    return outcomes;
}

// Prints the reason and returns 2, for a command that was refused or could not write its files.
// Both commands return 1 when they finished but some player failed, and 0 otherwise.
int Refuse(std::ostream& err, const std::string& command, const std::string& error) {
    err << "mansion-sim: " << command << ": " << error << "\n";
    return 2;
}

}  // namespace

// Player 3 of base 1000 gets 1003 in each variant and whichever shard runs it. That pairs the
// variants: the same player meets each of them with the same seed.
std::uint64_t PlayerSeed(std::uint64_t base, int player) {
    return base + static_cast<std::uint64_t>(player);
}

// Makes up a player's habits from the seed and the game time alone: how long the sittings are, how
// long the breaks between them, and how often offers are taken. The draws come in a fixed order
// (kind, offers, sittings, breaks), so adding or moving one changes every player's style. `away`
// has one entry fewer than `sittings` and is empty for a single sitting.
PlayStyle DrawStyle(std::uint64_t seed, double seconds) {
    // The style has a stream of its own, apart from the game's generator the seed also starts.
    std::uint64_t state = seed ^ 0x5eedc0ffee15badULL;
    SplitMix(state);
    PlayStyle s;
    struct Sitting {
        const char* name;
        double weight;
        double shortest, longest;  // [minutes] of one sitting
        double away[2];            // [hours] between two
    };
    // From a few minutes on the way to work, several times a day, to evenings spent on it.
    static constexpr Sitting kSittings[] = {
        {"commuter", 0.4, 3, 10, {1, 8}},
        {"regular", 0.35, 12, 30, {4, 24}},
        {"long sessions", 0.25, 45, 120, {20, 72}},
    };
    // Takes the weights off the draw until it falls below zero. A draw of 0.5 leaves 0.1 after
    // "commuter" and goes negative at "regular". Should rounding leave something after the last
    // weight, the last kind stands.
    double u = Uniform(state);
    const Sitting* kind = &kSittings[0];
    for (const Sitting& k : kSittings) {
        kind = &k;
        if ((u -= k.weight) < 0) break;
    }
    s.sitting = kind->name;
    // Three in ten players never take an offer and a quarter always do; the other 45 in a hundred
    // draw a chance of their own, which costs one more draw from the stream.
    const double v = Uniform(state);
    if (v < 0.3) {
        s.offer = "never";
        s.offers = 0;
    } else if (v < 0.75) {
        s.offer = "sometimes";
        // 0.1 to 0.9 in steps of 0.05
        s.offers = (2 + std::floor(Uniform(state) * 17)) * 0.05;
    } else {
        s.offer = "always";
        s.offers = 1;
    }
    // Whole ten seconds each; a remainder under a minute joins the sitting before it.
    double left = seconds;
    while (left > 0) {
        const double minutes = kind->shortest + Uniform(state) * (kind->longest - kind->shortest);
        // 12.34 minutes become 74.04 tens of seconds, rounded to 740 s. The floor of ten seconds
        // keeps the loop moving forward.
        double length = std::max(10.0, std::round(minutes * 6) * 10);
        // The last sitting takes what is left, so the sittings add up to `seconds`. With 650 s
        // left and 600 drawn, the remaining 50 s are joined on and it lasts 650. The last one can
        // thus run a little over the kind's longest, or fall short of its shortest.
        if (length >= left || left - length < 60) length = left;
        s.sittings.push_back(length);
        left -= length;
    }
    // Whole minutes away.
    for (std::size_t i = 1; i < s.sittings.size(); ++i)
        s.away.push_back(std::round((kind->away[0] + Uniform(state) * (kind->away[1] - kind->away[0])) * 60) *
                         60);
    return s;
}

std::vector<std::string> PlayerArgs(const std::string& variant, int player, std::uint64_t seed,
                                    double seconds, const PlayStyle& style, const std::string& content) {
    // The paths built here are relative to the sweep's folder, which Launch makes the player's
    // current folder. `content` is passed on as it is, so the caller must give it as an absolute
    // path.
    const fs::path folder = PlayerFolder(variant, player);
    std::string sittings;
    for (double s : style.sittings) sittings += (sittings.empty() ? "" : ",") + Word(s);
    // The player.
    std::vector<std::string> args = {"--bot",     "--quiet",    "--seed", std::to_string(seed),
                                     "--seconds", Word(seconds)};
    args.insert(args.end(), {"--offers", Word(style.offers), "--sittings", sittings});
    // No breaks means a single sitting, and the option is left out rather than given an empty
    // value.
    if (!style.away.empty()) {
        std::string away;
        for (double a : style.away) away += (away.empty() ? "" : ",") + Word(a);
        args.insert(args.end(), {"--away", away});
    }
    // The variant, and a store and data folder of the player's own. The device holds the
    // variant's answer from the start, so what a start fixes (the prices) differs between
    // variants from the player's first minute, not only from their second sitting.
    args.insert(args.end(), {"--remote-config", (fs::path("variants") / (variant + ".json")).string(),
                             "--config-fetched"});
    args.insert(args.end(),
                {"--prefs", (folder / "prefs.db").string(), "--data", (folder / "data").string()});
    args.insert(args.end(), {"--result", (folder / "result.json").string()});
    // Hermetic: the consent answered (the remote configuration is read only after it), and no
    // record leaves the machine.
    args.insert(args.end(), {"--consent", "granted", "--revenue-url", kNoRevenueServer});
    if (!content.empty()) args.insert(args.end(), {"--content", content});
    return args;
}

// Checks the options, the variants and the output folder before it writes anything, so a refusal
// up to there leaves the disk as it was. Every player's folder is then prepared before the first
// player starts.
int RunSweep(const SweepOptions& o, std::ostream& err) {
    std::string error;
    SweepManifest manifest;
    manifest.players = o.players;
    manifest.seconds = o.seconds;
    manifest.seedBase = o.seedBase;
    if (o.players < 1) return Refuse(err, "sweep", "--players: expects a number of players >= 1");
    // Written as a negation so that NaN, which compares false with everything, is refused too.
    if (!(o.seconds > 0)) return Refuse(err, "sweep", "--seconds: expects a game time in seconds > 0");
    if (!ParseShard(o.shard, manifest.shardIndex, manifest.shardCount, error))
        return Refuse(err, "sweep", error);
    std::error_code ec;
    // Made absolute because the players run in the sweep's folder, where a relative path would
    // lead elsewhere.
    const std::string content = o.content.empty() ? std::string() : fs::absolute(o.content, ec).string();
    if (!content.empty() && !fs::is_directory(content, ec))
        return Refuse(err, "sweep", "--content: the content folder " + o.content + " does not exist");
    std::vector<Variant> variants;
    if (!ReadVariants(o, variants, error)) return Refuse(err, "sweep", error);
    for (const Variant& v : variants) manifest.variants.push_back({v.name, v.hash});
    const fs::path dir = fs::absolute(o.out, ec);
    if (!CheckOut(dir, manifest, "--out", error)) return Refuse(err, "sweep", error);
    if (!WriteManifest(dir, manifest, variants, error)) return Refuse(err, "sweep", error);

    std::vector<Job> queue;
    for (int i = 0; i < o.players; ++i) {
        // Players of other shards are skipped but keep their numbers, so their seeds are the same
        // as in an unsplit sweep.
        if (!manifest.Runs(i)) continue;
        const std::uint64_t seed = PlayerSeed(o.seedBase, i);
        // Drawn once per player and shared by the variants, so between two variants a player's
        // arguments differ only in the configuration and the folder.
        const PlayStyle style = DrawStyle(seed, o.seconds);
        for (std::size_t v = 0; v < variants.size(); ++v) {
            Job job{v, i, seed, PlayerArgs(variants[v].name, i, seed, o.seconds, style, content),
                    PlayerFolder(variants[v].name, i)};
            // A player starts from an empty store, also when the sweep runs again.
            fs::remove_all(dir / job.folder, ec);
            // The folder has to exist before the start: Launch opens stderr.txt in it and does not
            // create folders.
            fs::create_directories(dir / job.folder, ec);
            nlohmann::json info = {{"variant", variants[v].name},
                                   {"player", i},
                                   {"seed", seed},
                                   {"style", style.Label()},
                                   {"offers", style.offers},
                                   {"sittings", style.sittings},
                                   {"away", style.away},
                                   {"args", job.args}};
            // A command line to run this one player again by hand. It starts with a cd reminder as
            // a shell comment, because the arguments hold paths relative to the sweep's folder.
            std::string command = "# in " + ShellQuote(dir.string()) +
                                  ", from an empty store (move prefs.db and data aside first)\n" +
                                  ShellQuote(fs::read_symlink("/proc/self/exe", ec).string());
            for (const std::string& a : job.args) command += " " + ShellQuote(a);
            if (!html::WriteText((dir / job.folder / "player.json").string(), "player file",
                                 info.dump(2) + "\n", error) ||
                !html::WriteText((dir / job.folder / "command.txt").string(), "command line", command + "\n",
                                 error))
                return Refuse(err, "sweep", error);
            queue.push_back(std::move(job));
        }
    }
    // Zero or less means one player per processor online. sysconf can return -1, and RunJobs needs
    // at least 1 to get anywhere.
    const int jobs = o.jobs > 0 ? o.jobs : std::max(1, static_cast<int>(::sysconf(_SC_NPROCESSORS_ONLN)));
    const auto start = Clock::now();
    const bool allRan = RunJobs(dir, variants, queue, jobs, err);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();

    // Read back from the folders rather than collected by RunJobs, so a sweep and a merge build
    // their reports in the same way.
    const std::vector<PlayerOutcome> outcomes = ReadOutcomes(manifest, [&](int) { return dir; });
    if (!WriteSweepResults(dir, manifest, outcomes, error)) return Refuse(err, "sweep", error);
    const auto failed =
        std::count_if(outcomes.begin(), outcomes.end(), [](const PlayerOutcome& p) { return !p.ok; });
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.2f", wall > 0 ? static_cast<double>(queue.size()) / wall : 0.0);
    // The queue and the outcomes cover the same pairs of player and variant, so `failed` cannot
    // exceed the queue's size and the subtraction cannot wrap.
    err << "mansion-sim sweep: " << queue.size() - static_cast<std::size_t>(failed) << " of " << queue.size()
        << " players ran in " << Duration(wall) << " of wall time (" << rate << " players/s, " << jobs
        << " at a time); " << (dir / "report.html").string() << "\n";
    // Both are needed: a player can leave results that read well and still end with a bad exit
    // code, or end well with results that do not read as ok.
    return allRan && failed == 0 ? 0 : 1;
}

// Joins the folders of a split sweep into one. The shards must come from the same sweep, be split
// in the same number of parts, and be all there, each once; nothing is written until that holds.
int RunSweepMerge(const SweepOptions& o, std::ostream& err) {
    std::string error;
    std::error_code ec;
    if (o.inputs.empty()) return Refuse(err, "sweep-merge", "name the shards' folders");
    // `shards` and `dirs` grow together: entry k of one belongs to entry k of the other, and to
    // input k.
    std::vector<SweepManifest> shards;
    std::vector<fs::path> dirs;
    for (const std::string& input : o.inputs) {
        const fs::path d = fs::absolute(input, ec);
        std::string text, why;
        if (!ReadBytes(d / "sweep.json", text))
            return Refuse(err, "sweep-merge", "'" + input + "' holds no sweep (no sweep.json)");
        SweepManifest m;
        if (!SweepManifest::FromJson(nlohmann::json::parse(text, nullptr, false), m, why))
            return Refuse(err, "sweep-merge", "'" + input + "/sweep.json': " + why);
        // Comparing with the first shard is enough, as each later one has to agree with it.
        if (!shards.empty()) {
            if (std::string difference =
                    shards.front().Difference(m, "'" + input + "'", "'" + o.inputs.front() + "'");
                !difference.empty())
                return Refuse(
                    err, "sweep-merge",
                    "'" + input + "' is another sweep than '" + o.inputs.front() + "' (" + difference + ")");
            if (m.shardCount != shards.front().shardCount)
                return Refuse(err, "sweep-merge",
                              "'" + input + "' is a shard of " + std::to_string(m.shardCount) + ", '" +
                                  o.inputs.front() + "' one of " + std::to_string(shards.front().shardCount));
        }
        for (std::size_t k = 0; k < shards.size(); ++k)
            if (shards[k].shardIndex == m.shardIndex)
                return Refuse(err, "sweep-merge",
                              "shard " + std::to_string(m.shardIndex) + "/" + std::to_string(m.shardCount) +
                                  " is given twice ('" + o.inputs[k] + "' and '" + input + "')");
        shards.push_back(m);
        dirs.push_back(d);
    }
    const int count = shards.front().shardCount;
    // The counts agree and no index came twice, so finding each of 1 to `count` completes the set.
    // Given 1/3 and 3/3 alone, it stops at "shard 2/3 is missing".
    for (int k = 1; k <= count; ++k)
        if (std::none_of(shards.begin(), shards.end(),
                         [k](const SweepManifest& m) { return m.shardIndex == k; }))
            return Refuse(err, "sweep-merge",
                          "shard " + std::to_string(k) + "/" + std::to_string(count) + " is missing");

    SweepManifest whole = shards.front();
    // 1/1 is what ParseShard gives an unsplit sweep. CheckOut therefore accepts an earlier merge
    // of the same sweep in the output folder, but refuses the folder of one of several shards.
    whole.shardIndex = whole.shardCount = 1;
    const fs::path out = fs::absolute(o.out, ec);
    if (!CheckOut(out, whole, "--out", error)) return Refuse(err, "sweep-merge", error);
    std::vector<Variant> variants;
    for (const SweepManifest::Variant& v : whole.variants) {
        // The hash is carried over from the manifest, on which the shards agree, and the
        // configuration's bytes are copied from the first shard's folder.
        Variant copy{v.name, {}, v.hash};
        ReadBytes(dirs.front() / "variants" / (v.name + ".json"), copy.config);
        variants.push_back(std::move(copy));
    }
    if (!WriteManifest(out, whole, variants, error)) return Refuse(err, "sweep-merge", error);
    // Finds each player in the folder of the shard that ran it. The loop indexes `dirs` by the
    // shard's place on the command line, not by its shard number, so the inputs may be named in
    // any order.
    const std::vector<PlayerOutcome> outcomes = ReadOutcomes(whole, [&](int player) {
        for (std::size_t k = 0; k < shards.size(); ++k)
            if (shards[k].Runs(player)) return dirs[k];
        return dirs.front();
    });
    if (!WriteSweepResults(out, whole, outcomes, error)) return Refuse(err, "sweep-merge", error);
    const auto failed =
        std::count_if(outcomes.begin(), outcomes.end(), [](const PlayerOutcome& p) { return !p.ok; });
    err << "mansion-sim sweep-merge: " << count << " shards, "
        << outcomes.size() - static_cast<std::size_t>(failed) << " of " << outcomes.size()
        << " players with results; " << (out / "report.html").string() << "\n";
    // Judged by the players' results alone, since no player is run here and there is no exit code
    // to look at.
    return failed == 0 ? 0 : 1;
}

}  // namespace sim
