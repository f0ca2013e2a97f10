// revenue-server: stores the impression records the game posts. See ServerOptions.h.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FaultPlan.h"
#include "RecordStore.h"
#include "Report.h"
#include "RevenueServer.h"
#include "ServerOptions.h"

namespace {

// volatile sig_atomic_t is a type that the standard lets a signal handler write while the main
// loop reads it.
volatile std::sig_atomic_t g_stop = 0;

// Only sets the flag: stopping the server or printing from here would not be async-signal-safe, so
// main does both after its loop.
void OnSignal(int) {
    g_stop = 1;
}

int List(const revenue::ServerOptions& o, revenue::RecordStore& store) {
    std::string error;
    bool ok = store.ForEach(
        [&](const revenue::StoredRecord& r) {
            if (!o.withMeta) {
                // The stored text goes out unchanged, whereas the wrapped form below is parsed and
                // written anew, with its keys in sorted order.
                std::cout << r.json << '\n';
                return;
            }
            // Parsing nests the record as JSON instead of as a quoted string. The false turns
            // exceptions off, so text that does not parse cannot throw out of the callback.
            nlohmann::json line = {{"id", r.id},
                                   {"path", r.path},
                                   {"received_at", r.receivedAt},
                                   {"record", nlohmann::json::parse(r.json, nullptr, false)}};
            std::cout << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        },
        error);
    // Records printed before the failure stay on standard output; the exit code tells the caller
    // that the list is incomplete.
    if (!ok) {
        std::cerr << "revenue-server: " << error << '\n';
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    revenue::ServerOptions options;
    // The test asks whether a code is present, not whether it is nonzero, so a returned 0 ends the
    // program too.
    if (auto code = revenue::ParseServerCommandLine({argv + 1, argv + argc}, options, std::cout, std::cerr))
        return *code;
    if (options.report)
        return revenue::RunReport(options.db, options.query, options.format, std::cout, std::cerr);
    std::string error;

    revenue::RecordStore store;
    if (!store.Open(options.db, error)) {
        std::cerr << "revenue-server: " << error << '\n';
        return 1;
    }
    if (options.list) return List(options, store);

    revenue::FaultPlan faults(options.seed);
    faults.SetRate(options.failRate, options.failKinds);
    faults.SetDelayMs(options.delayMs);
    // The server keeps references to the store and the faults, which are declared earlier and
    // therefore destroyed after it.
    revenue::RevenueServer server(store, faults);
    // Must precede Start, which hands the limits to the transport.
    server.SetLimits(options.limits);
    if (!server.Start(options.host, options.port, error)) {
        std::cerr << "revenue-server: " << error << '\n';
        return 1;
    }
    // Installed once the server is up; until then a signal has its default effect and ends the
    // process.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // The first line names the port, so a caller that asked for port 0 can find it.
    std::cout << "revenue-server: listening on " << server.BaseUrl() << std::endl;
    while (g_stop == 0 && server.IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The loop notices a signal within about 50 ms, and also ends if the server stops by itself.
    // Stopping before the counts are read lets the summary include a record that was still being
    // stored.
    server.Stop();
    if (!options.quiet) {
        auto c = server.handler().counts();
        auto n = server.connectionCounts();
        std::cout << "revenue-server: " << c.requests << " requests, " << c.stored << " records stored, "
                  << c.duplicates << " repeats of stored records, " << c.rejected << " rejected, " << c.faults
                  << " simulated failures; " << n.refused << " connections refused at a cap, " << n.evicted
                  << " closed for room, " << n.timedOut << " past a deadline, " << n.busy
                  << " turned away busy" << std::endl;
    }
    return 0;
}
