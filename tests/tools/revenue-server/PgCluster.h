#pragma once
// A throw-away PostgreSQL cluster in a temporary folder: initdb, then a server on a Unix socket
// in that folder (no TCP port to collide with), stopped and removed with the object. Root runs
// the binaries as the "postgres" user, since initdb refuses to run as root.
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

class PgCluster {
public:
    PgCluster() = default;
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;
    ~PgCluster();

    // The folder holding initdb and pg_ctl ($MANSION_PG_BINDIR, the distribution's folders, or
    // PATH); empty when PostgreSQL is not installed.
    static std::filesystem::path BinDir();

    // durable: keep fsync on (figures for a benchmark); tests do without it.
    bool Start(std::string& error, bool durable = false);
    void Stop();
    // A libpq URL for the cluster's "postgres" database.
    std::string Url() const;

private:
    bool Run(const std::vector<std::string>& args, std::string& error) const;

    std::filesystem::path bin_, dir_;
    bool running_ = false;
};

}  // namespace testing_support
