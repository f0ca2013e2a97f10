// Whole runs of mansion-sim on small scenes: scripted input, the autoplayer, the replay of a
// level after a restart, and the events that leave the program.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Drives the mansion-sim binary as a child process and judges it by what it leaves behind: exit
// code, error text, stored preferences, event lines and a JSON dump of the scene. A test prepares
// scene or input files with Write, Run passes their paths on the command line and waits for the
// program to end, and then Fields, Object, EventNames, Errors or Pref read the results. Runs
// within one test share prefs.db, so a later run continues from the saved state unless the test
// deletes the store in between. Output files have fixed names, so a run's errors must be read
// before the next run overwrites them.
class Scenario : public ::testing::Test {
protected:
    // The process id and the test name together make the directory unique, so test processes
    // running side by side do not touch each other's store or dumps.
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("mansion-scenario-" + std::to_string(::getpid()) + "-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A directory left by an earlier process with the same id would otherwise hand this test
        // an old prefs.db.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    static std::string Scene(const std::string& name) {
        return (fs::path(MANSION_TEST_DATA_DIR) / "scenes" / (name + ".json")).string();
    }
    std::string File(const std::string& name) const { return (dir_ / name).string(); }
    std::string Write(const std::string& name, const std::string& text) const {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the path is handed to a program that reads the file.
        std::ofstream(File(name)) << text;
        return File(name);
    }
    // A file that cannot be opened reads as an empty string, not as an error.
    static std::string Read(const std::string& path) {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // Runs the program on the test's own preference store; the exit code, stderr kept.
    int Run(const std::string& args) {
        // The content directory is joined to the text before it at compile time, so the macro must
        // be a string literal. The line goes through a shell without quotes, so paths and
        // arguments must hold no spaces or shell characters.
        std::string cmd = std::string(MANSION_SIM_BINARY) + " --quiet --content " MANSION_TEST_CONTENT_DIR +
                          " --prefs " + File("prefs.db") + " --data " + dir_.string() + " " + args + " >" +
                          File("out.txt") + " 2>" + File("err.txt");
        int status = std::system(cmd.c_str());
        // Anything but a normal exit becomes -1, which no real exit code equals, so comparisons
        // with 0 or 2 both fail on it.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Errors() const { return Read(File("err.txt")); }
    // Runs and reads the scene dump written at the end.
    json RunAndDump(const std::string& args) {
        // EXPECT rather than ASSERT, because ASSERT macros can return only from functions without
        // a result. The error text of the run is attached to the failure.
        EXPECT_EQ(Run(args + " --dump-scene " + File("dump.json")), 0) << Errors();
        // The false argument makes a broken dump come back as a discarded value instead of
        // throwing.
        return json::parse(Read(File("dump.json")), nullptr, false);
    }
    std::string Pref(const std::string& key) {
        std::string cmd = std::string(MANSION_SIM_BINARY) + " prefs get " + key + " --prefs " +
                          File("prefs.db") + " >" + File("pref.txt") + " 2>/dev/null";
        // A failed lookup gives the same empty string as an empty value, so callers compare with
        // the exact text they expect, such as "0" or "1".
        if (std::system(cmd.c_str()) != 0) return "";
        std::string v = Read(File("pref.txt"));
        while (!v.empty() && (v.back() == '\n' || v.back() == ' ')) v.pop_back();
        return v;
    }
    // The fields of the named component on the object at `path`.
    static json Fields(const json& dump, const std::string& path, const std::string& type) {
        // The dump is a flat list of objects with full paths, so a linear search is enough; the
        // first component of the wanted type wins.
        for (const json& o : dump)
            if (o["path"] == path)
                for (const json& c : o["components"])
                    if (c["type"] == type) return c["fields"];
        // Marks the test as failed but lets it go on, with an empty object standing for the
        // missing fields.
        ADD_FAILURE() << "no " << type << " on " << path;
        return json::object();
    }
    static json Object(const json& dump, const std::string& path) {
        for (const json& o : dump)
            if (o["path"] == path) return o;
        ADD_FAILURE() << "no object " << path;
        return json::object();
    }
    std::vector<std::string> EventNames(const std::string& file) const {
        std::vector<std::string> out;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) {
            json j = json::parse(line);
            // Lines for other methods, or with no method at all, are passed over; only logEvent
            // lines are expected to carry an event name.
            if (j.value("method", "") == "logEvent") out.push_back(j["event"]);
        }
        return out;
    }

    fs::path dir_;
};

// Compares two runs of equal length. Income is counted in whole units per second, 120 / 60 = 2
// without the stand and 153 / 60 = 2 with it, so it cancels out and the gap in money is the price
// charged.
TEST_F(Scenario, APurchaseTakesTwentyFiveStepsAndChargesAllButTheLast) {
    // The same walk and the same income with and without the purchase: the difference is
    // what the purchase charged.
    std::string stand = Write("stand.json", [&] {
        // Gives the stand a single level of price 100, so the bot has nothing further to pay once
        // it is bought. The indexes are positions in one_object.json: reordering its children or
        // components would change the wrong thing.
        json scene = json::parse(Read(Scene("one_object")));
        for (json& o : scene["objects"])
            if (o["name"] == "Level1")
                o["children"][1]["components"][0]["upgradeDatas"] = json::array({{{"UpgradePrice", 100}}});
        return scene.dump();
    }());
    json paid = RunAndDump("--scene " + stand + " --seconds 12 --bot --events " + File("events.jsonl"));
    json upgradable = Fields(paid, "Level1/Stand", "Upgradable");
    EXPECT_EQ(upgradable["upgradeLevel"], 1);
    // Counts all 25 steps, 25 * 4 = 100, although the money check at the end finds only 24 of them
    // taken from the player.
    EXPECT_EQ(upgradable["pricePaid"], 100) << "25 fees of 4";
    // The facade's own start-up events ("no_tablet") travel the same path; the purchase sends one.
    std::vector<std::string> gameEvents;
    // rfind with start position 0 can match only at the beginning, so this is a prefix test.
    for (const std::string& e : EventNames(File("events.jsonl")))
        if (e.rfind("resource_", 0) == 0) gameEvents.push_back(e);
    EXPECT_EQ(gameEvents, std::vector<std::string>{"resource_scenario_stand_unlocked"});
    std::int64_t moneyPaid = Fields(paid, "Player", "PlayerController")["Money"];

    // Without this the second run would load the money and payments saved by the first, and the
    // two amounts could not be compared.
    fs::remove(File("prefs.db"));
    json unpaid = RunAndDump("--scene " + Scene("empty_floor") + " --seconds 12");
    std::int64_t moneyUnpaid = Fields(unpaid, "Player", "PlayerController")["Money"];
    std::int64_t revenuePaid = Fields(paid, "Player", "PlayerController")["Revenue"];
    // The stand raised the income by 100 / 3 = 33, which still pays 153 / 60 = 2 a second.
    EXPECT_EQ(revenuePaid, 120 + 33);
    EXPECT_EQ(moneyUnpaid - moneyPaid, 96) << "24 fees of 4, and nothing for the 25th";
}

// The second run shares the first one's store but has no bot and lasts only two frames, so what it
// shows comes from the saved payments and not from new play.
TEST_F(Scenario, ARestartReplaysTheStoredPaymentsIntoTheSameLevelsAndIncome) {
    json first = RunAndDump("--scene " + Scene("one_object") + " --seconds 15 --bot");
    json before = Fields(first, "Level1/Stand", "Upgradable");
    ASSERT_EQ(before["upgradeLevel"], 1);
    // A half-paid level is the harder case to restore: the replay has to rebuild the remaining
    // amount and the fee as well as the finished level.
    ASSERT_GT(before["pricePaid"].get<int>(), 100) << "part of the second level is paid too";

    json second = RunAndDump("--scene " + Scene("one_object") + " --frames 2");
    json after = Fields(second, "Level1/Stand", "Upgradable");
    for (const char* field : {"upgradeLevel", "pricePaid", "price", "fee", "sendAmount", "amountDue"})
        EXPECT_EQ(after[field], before[field]) << field;
    EXPECT_EQ(Fields(second, "Player", "PlayerController")["Revenue"],
              Fields(first, "Player", "PlayerController")["Revenue"]);
}

// A joystick entry holds until the next one, so the entry at 1.0 with zeros is what stops the
// avatar. The second click needs the panel opened by the first, hence their order.
TEST_F(Scenario, ScriptedInputSteersTheAvatarAndPressesButtons) {
    std::string input = Write("input.json", R"([
        {"t": 0.5, "x": 0, "y": 1},
        {"t": 1.0, "x": 0, "y": 0},
        {"t": 1.5, "click": "HUD/GamePlayPanel/SettingsButton"},
        {"t": 2.0, "click": "HUD/SettingsPanel/Window/SoundOn"}
    ])");
    json dump = RunAndDump("--scene " + Scene("empty_floor") + " --seconds 3 --input " + input);
    // Index 2 is z, the forward axis: held from 0.5 to 1.0 at 9 units a second gives 4.5, and the
    // tolerance of 0.3 absorbs the frame steps at either end.
    double z = Object(dump, "Player")["position"][2];
    EXPECT_NEAR(z, 0.5 * 9, 0.3) << "half a second forward at walking speed";
    EXPECT_TRUE(Object(dump, "HUD/SettingsPanel")["active"].get<bool>());
    // Pressing the SoundOn button turns the sound off: its counterpart appears and the stored
    // preference becomes 0.
    EXPECT_TRUE(Object(dump, "HUD/SettingsPanel/Window/SoundOff")["active"].get<bool>());
    EXPECT_EQ(Pref("Sound"), "0");
}

// A refused input file must end the program with code 2 and a message that names the file, the
// entry and the problem.
TEST_F(Scenario, BadInputFilesAreRefusedWithWhereAndWhat) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Each text is wrong in one way, so the expected fragment shows which check caught it. Entry
    // indexes in the messages start at 0: in the third case the entry at fault is the second, [1].
    for (const Case& c : std::vector<Case>{
             {R"({"t": 1})", "expected a list of input entries"},
             {R"([{"x": 1, "y": 0}])", "[0]: missing \"t\""},
             {R"([{"t": 2, "x": 1, "y": 0}, {"t": 1, "x": 0, "y": 0}])", "[1].t: 1 comes before"},
             {R"([{"t": 1, "x": 1, "click": "A"}])", "[0]: an entry is either"},
             {R"([{"t": 1, "x": "left", "y": 0}])", "[0].x: expected a number"},
             {R"([{"t": 1, "x": 0, "y": 0, "z": 3}])", "[0]: unknown key \"z\""},
             {R"([{"t": 1, "click": ""}])", "[0].click: expected the path"},
             {R"([{"t": -1, "x": 0, "y": 0}])", "[0].t: expected seconds >= 0"},
             {"[{", "not valid JSON"},
         }) {
        std::string file = Write("bad.json", c.text);
        // The text under test is the failure message, since all cases share the name bad.json.
        EXPECT_EQ(Run("--scene " + Scene("empty_floor") + " --frames 1 --input " + file), 2) << c.text;
        std::string err = Errors();
        EXPECT_NE(err.find(file), std::string::npos) << err;
        EXPECT_NE(err.find(c.error), std::string::npos) << err;
    }
    EXPECT_EQ(Run("--frames 1 --input " + File("missing.json")), 2);
    // An empty list breaks none of the rules above, so the refusal comes from combining the bot
    // with scripted input.
    EXPECT_EQ(Run("--frames 1 --bot --input " + Write("ok.json", "[]")), 2);
}

// No scene is named, so the bot plays the program's default one for two minutes.
TEST_F(Scenario, TheBotWalksThroughTheGateAndBuysOutTheFirstLevel) {
    json dump = RunAndDump("--seconds 120 --bot --events " + File("events.jsonl"));
    EXPECT_EQ(Pref("Tutorial_Complate"), "1") << "it walked through the entrance gate";
    int objects = 0;
    for (const json& o : dump)
        for (const json& c : o["components"]) {
            // The first room; the tiles that grow from it take the rest of the level.
            bool inHall = o["path"].get<std::string>().rfind("Level1/Hall/", 0) == 0;
            // Inactive objects are left out, because a hidden one is not on offer to the bot.
            if (c["type"] == "Upgradable" && o["active"].get<bool>() && inHall) {
                ++objects;
                // One upgradeDatas entry per level, so a level equal to the list's size means
                // bought out.
                EXPECT_EQ(c["fields"]["upgradeLevel"], c["fields"]["upgradeDatas"].size()) << o["path"];
            }
            if (c["type"] == "PurchaseZone") {
                EXPECT_FALSE(o["active"].get<bool>()) << "the zone was bought";
            }
        }
    // Keeps the loop from passing with nothing to check, should the hall's path or the component
    // name change.
    EXPECT_GE(objects, 6);
    std::vector<std::string> events = EventNames(File("events.jsonl"));
    // A lower bound only, as start-up events are in the same list.
    EXPECT_GE(events.size(), static_cast<std::size_t>(objects));
    json player = Fields(dump, "Player", "PlayerController");
    EXPECT_GT(player["Revenue"].get<int>(), 120);
    for (const char* timer : {"doubleCurrencyTimer", "doubleTimeTimer", "revenueTimer", "interactionTimer"})
        EXPECT_TRUE(player.contains(timer)) << timer;
}

// The bot plays each layout once: it presses "Next level" while that leads to a layout it has
// not played, and stays in the last one once it is bought out (the next would wrap around to a
// finished one).
TEST_F(Scenario, TheBotMovesOnToTheNextLayoutButStaysInTheLastOneBoughtOut) {
    // The ASSERT returns from this lambda alone; the test itself carries on with the failure
    // recorded.
    auto set = [&](const std::string& key, const std::string& value) {
        std::string cmd = std::string(MANSION_SIM_BINARY) + " prefs set " + key + " int " + value +
                          " --prefs " + File("prefs.db") + " >/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    };
    // Levels count from 0, so "2" is the third and last layout. Starting at 1 the bot has to move
    // on once; starting at 2 it has to stay.
    for (const char* level : {"1", "2"}) {
        SCOPED_TRACE(std::string("starting at Level ") + level);
        // The side files go together with prefs.db, so nothing of the first round reaches the
        // second.
        for (const char* suffix : {"", "-wal", "-shm", "-redo"})
            fs::remove(File(std::string("prefs.db") + suffix));
        set("Level", level);
        set("Money", "100000000");
        json dump = RunAndDump("--seconds 400 --bot");
        EXPECT_EQ(Pref("Level"), "2");
        // Only the second round looks at the button. The first is done once it has reached layout
        // 2, whether or not it has bought that out.
        if (std::string(level) == "2") {
            bool offered = false;
            for (const json& o : dump) {
                const std::string path = o["path"];
                // An ends-with test: "/NextLevel" is 10 characters long, and the size check keeps
                // the subtraction from wrapping below zero.
                if (path.size() >= 10 && path.compare(path.size() - 10, 10, "/NextLevel") == 0)
                    offered = offered || o["active"].get<bool>();
            }
            EXPECT_TRUE(offered) << "the last layout was bought out and offers the next level";
        }
    }
}

// Two hours of the autoplayer from a fresh install, the whole career: it buys out each layout
// and presses "Next level" until it has played all three. Once a second the run writes where
// every guest, the door and the avatar are.
TEST_F(Scenario, TwoHoursOfBotPlayGoThroughEveryLayoutWithGuestsWalkingInEachAndTheDoorOpensForThem) {
#ifdef MANSION_SANITIZED
    // Ends the test here and reports it as skipped.
    GTEST_SKIP() << "the two-hour run is left to the optimised build";
#endif
    ASSERT_EQ(
        Run("--bot --seconds 7200 --log " + File("log.txt") + " --customer-log " + File("guests.jsonl")), 0)
        << Errors();
    EXPECT_EQ(Pref("Level"), "2") << "the third layout is the last one played";

    // What was seen in one layout; the run's samples come once a second, so the counters below
    // read as seconds.
    struct Layout {
        int samples = 0;
        std::map<std::string, double> walked;  // [units] by each guest
        int doorOpenForGuests = 0;             // seconds open with the avatar away and a guest at it
        int doorClosed = 0;
        int longestOff = 0, longestStill = 0;  // [seconds] of any one guest
        std::string offGuest, stillGuest;      // who, and when the stretch was at its longest
    };
    std::map<int, Layout> layouts;
    std::map<std::string, std::pair<double, double>> last;  // each guest's place a second ago
    std::map<std::string, int> stillFor, offFor;
    // Matches no real level, so the first line always takes the branch that starts a new layout.
    int level = -1;
    double levelSince = 0;
    std::ifstream in(File("guests.jsonl"));
    for (std::string text; std::getline(in, text);) {
        json line = json::parse(text);
        const double t = line["t"];
        if (line["level"] != level) {
            level = line["level"];
            levelSince = t;
            // Guests are placed anew in another layout; comparing with their old places would
            // count the jump as walking.
            last.clear();
            stillFor.clear();
            offFor.clear();
        }
        // The scene load and its first rebake.
        if (t - levelSince < 2) continue;
        Layout& layout = layouts[level];
        ++layout.samples;
        const double ax = line["avatar"][0], az = line["avatar"][1];
        for (const json& c : line["customers"]) {
            const std::string id = c["id"];
            const double x = c["x"], z = c["z"];
            const std::string where = id + " at " + std::to_string(static_cast<int>(t)) + " s";
            // Counts samples in a row off the area and returns to 0 on the first one back on it:
            // off, off, on, off gives 1, 2, 0, 1.
            offFor[id] = c["onArea"] ? 0 : offFor[id] + 1;
            if (offFor[id] > layout.longestOff) {
                layout.longestOff = offFor[id];
                layout.offGuest = where;
            }
            // A guest seen for the first time has no earlier place, so it adds no step and starts
            // no stretch of standing still.
            if (auto it = last.find(id); it != last.end()) {
                const double step = std::hypot(x - it->second.first, z - it->second.second);
                layout.walked[id] += step;
                // Less than 0.05 units in a second counts as standing: steps of 0.01, 0.02, 0.3
                // give 1, 2, 0.
                stillFor[id] = step < 0.05 ? stillFor[id] + 1 : 0;
                if (stillFor[id] > layout.longestStill) {
                    layout.longestStill = stillFor[id];
                    layout.stillGuest = where;
                }
            }
            // Must come after the step is measured, or each step would be 0.
            last[id] = {x, z};
        }
        for (const json& door : line["doors"]) {
            if (!door["open"]) {
                ++layout.doorClosed;
                continue;
            }
            const double dx = door["x"], dz = door["z"];
            // Leaves out seconds in which the avatar could be the reason the door is open, so
            // those counted below are owed to a guest.
            if (std::hypot(ax - dx, az - dz) < 4) continue;  // the avatar may be in the doorway
            for (const json& c : line["customers"])
                if (std::hypot(c["x"].get<double>() - dx, c["z"].get<double>() - dz) < 3) {
                    // One guest is enough; the break keeps a door with several guests near it from
                    // counting more than once per second.
                    ++layout.doorOpenForGuests;
                    break;
                }
        }
    }
    // Fatal, because the checks below index layout 0, and the map would quietly create an empty
    // entry for a missing one.
    ASSERT_EQ(layouts.size(), 3u) << "every layout was played";
    for (const auto& [lv, layout] : layouts) {
        SCOPED_TRACE("Level " + std::to_string(lv));
        EXPECT_GT(layout.samples, 600) << "ten minutes and more in each";
        EXPECT_GE(layout.walked.size(), 3u) << "guests in every layout";
        // One second is allowed, so a single sample taken off the area passes, while two in a row
        // fail.
        EXPECT_LE(layout.longestOff, 1) << "off the walkable area: " << layout.offGuest;
        // A show lasts a few seconds, an offer about a VIP a few more.
        EXPECT_LT(layout.longestStill, 15) << "standing still: " << layout.stillGuest;
        // Catches a guest that keeps moving a little and so passes the standing-still check, yet
        // never gets anywhere.
        for (const auto& [id, walked] : layout.walked) EXPECT_GT(walked, 100) << id << " walked";
    }
    EXPECT_GT(layouts[0].doorOpenForGuests, 0) << "the parlour's door opens for its guests";
    EXPECT_GT(layouts[0].doorClosed, 0) << "and closes behind them";
    EXPECT_EQ(Read(File("log.txt")).find("it waits"), std::string::npos) << "a guest stranded off the area";
}

}  // namespace
