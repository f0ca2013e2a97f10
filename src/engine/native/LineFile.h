#pragma once
// A text file written one line at a time and flushed after each, so a crash loses nothing that
// was written. The file opens on the first line; a file that cannot be opened is reported once
// and the lines are dropped. Main thread only.
#include <fstream>
#include <string>
#include <string_view>

namespace engine {

class LineFile {
public:
    LineFile() = default;
    // append = false empties the file when it opens.
    LineFile(std::string path, bool append) : path_(std::move(path)), append_(append) {}

    bool enabled() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    // False when the line was dropped (no path, or the file cannot be written).
    bool Write(std::string_view line);
    std::size_t linesWritten() const { return lines_; }

private:
    std::string path_;
    bool append_ = false;
    bool opened_ = false;
    bool failed_ = false;
    std::ofstream out_;
    std::size_t lines_ = 0;
};

}  // namespace engine
