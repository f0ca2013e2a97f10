#include "engine/native/LineFile.h"

#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {

bool LineFile::Write(std::string_view line) {
    if (path_.empty() || failed_) return false;
    if (!opened_) {
        opened_ = true;
        std::error_code ec;
        std::filesystem::path parent = std::filesystem::path(path_).parent_path();
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
        out_.open(path_, append_ ? std::ios::app : std::ios::trunc);
        if (!out_) {
            failed_ = true;
            Log::Error("LineFile: cannot write '" + path_ + "'; its lines are dropped");
            return false;
        }
    }
    out_ << line << '\n';
    out_.flush();
    if (!out_) {
        failed_ = true;
        Log::Error("LineFile: writing '" + path_ + "' failed; later lines are dropped");
        return false;
    }
    ++lines_;
    return true;
}

}  // namespace engine
