/*
 * Stores frames of preference changes as numbered, checksummed records in an append-only file and
 * replays them into a PreferenceChanges. A writer calls Lock, then Refresh, then Append: the lock
 * keeps other writers out, the refresh brings base_, end_ and next_ up to the file's end, and the
 * append writes there. Readers refresh without the lock and stop at the first record that does not
 * fit. StartOver empties the file but lets the numbering run on, so a changed base tells other
 * connections to read from the start again.
 */
#include "engine/prefs/RedoLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

namespace engine {
namespace {

// There is no terminating zero, so sizeof is exactly 8 and the base number follows at offset 8.
constexpr char kMagic[8] = {'M', 'N', 'S', 'P', 'R', 'E', 'D', 'O'};
// Size, sequence number and checksum around each record's payload.
constexpr std::size_t kRecordOverhead = 4 + 8 + 4;
// A record larger than this is damage, not a frame (the largest value the game stores, the
// impression queue, stays far below it).
constexpr std::uint32_t kLargestPayload = 64u << 20;

// These numbers are stored in the file, so changing one would make existing logs read differently.
// ClearAll stands alone; the others are followed by a key, and the three sets by a value as well.
enum class Op : std::uint8_t { ClearAll = 0, SetInt = 1, SetFloat = 2, SetString = 3, Delete = 4 };

// The usual reflected CRC-32, one table lookup per byte; the table is built on the first call.
// Empty input gives 0.
std::uint32_t Crc32(const unsigned char* data, std::size_t size) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::uint32_t Crc32(std::string_view bytes) {
    return Crc32(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// Lowest byte first on every machine, so 300 in four bytes is 2C 01 00 00.
void PutFixed(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Does not check bounds: the caller makes sure that at + bytes lies within the input. The cast to
// unsigned char keeps bytes from 0x80 up from being sign-extended over the others.
std::uint64_t GetFixed(std::string_view in, std::size_t at, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= std::uint64_t{static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)])} << (8 * i);
    return value;
}

// Seven bits per byte, lowest first, with the high bit saying that more follow: 300 becomes AC 02,
// and anything below 128 takes one byte.
void PutVarint(std::string& out, std::uint64_t value) {
    while (value >= 0x80) {
        out += static_cast<char>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    out += static_cast<char>(value);
}

// Reads a payload field by field; any field running past the end makes the whole record bad.
class Reader {
public:
    // Holds only a view, so the payload must outlive the reader and the views that Text returns.
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool AtEnd() const { return at_ == bytes_.size(); }
    std::optional<std::uint64_t> Fixed(int bytes) {
        // at_ never passes the end, so the subtraction cannot wrap.
        if (bytes_.size() - at_ < static_cast<std::size_t>(bytes)) return std::nullopt;
        std::uint64_t value = GetFixed(bytes_, at_, bytes);
        at_ += static_cast<std::size_t>(bytes);
        return value;
    }
    std::optional<std::string_view> Text() {
        std::uint64_t size = 0;
        for (int shift = 0;; shift += 7) {
            // Shifts 0 to 35 allow at most six length bytes, so a damaged run of continuation
            // bytes ends here rather than shifting past 64 bits.
            if (at_ == bytes_.size() || shift > 35) return std::nullopt;
            const auto byte = static_cast<unsigned char>(bytes_[at_++]);
            size |= std::uint64_t{byte & 0x7Fu} << shift;
            if ((byte & 0x80) == 0) break;
        }
        if (bytes_.size() - at_ < size) return std::nullopt;
        std::string_view text = bytes_.substr(at_, static_cast<std::size_t>(size));
        at_ += static_cast<std::size_t>(size);
        return text;
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

// ClearAll has to come first because Decode drops whatever it read before it. Each key then
// appears once, in map order; deleting "ab" is written as 04 02 61 62.
std::string Encode(const PreferenceChanges& frame) {
    std::string out;
    if (frame.clearedAll) out += static_cast<char>(Op::ClearAll);
    for (const auto& [key, value] : frame.changes) {
        Op op = Op::Delete;
        if (value)
            op = std::holds_alternative<std::int32_t>(*value) ? Op::SetInt
                 : std::holds_alternative<float>(*value)      ? Op::SetFloat
                                                              : Op::SetString;
        out += static_cast<char>(op);
        PutVarint(out, key.size());
        out += key;
        if (op == Op::SetInt) PutFixed(out, static_cast<std::uint32_t>(std::get<std::int32_t>(*value)), 4);
        // The bit pattern is stored rather than a number in text, so -0 and the payload of a nan
        // survive.
        if (op == Op::SetFloat) PutFixed(out, std::bit_cast<std::uint32_t>(std::get<float>(*value)), 4);
        if (op == Op::SetString) {
            const std::string& text = std::get<std::string>(*value);
            PutVarint(out, text.size());
            out += text;
        }
    }
    return out;
}

// One bad field rejects the whole frame, so a frame is replayed completely or not at all. An empty
// payload is a valid frame without changes.
std::optional<PreferenceChanges> Decode(std::string_view payload) {
    PreferenceChanges frame;
    Reader in(payload);
    while (!in.AtEnd()) {
        // The loop condition left at least one byte, so this read always has a value.
        std::optional<std::uint64_t> op = in.Fixed(1);
        if (static_cast<Op>(*op) == Op::ClearAll) {
            frame.clearedAll = true;
            frame.changes.clear();
            continue;
        }
        std::optional<std::string_view> key = in.Text();
        if (!key) return std::nullopt;
        std::optional<PreferenceValue> value;
        switch (static_cast<Op>(*op)) {
            case Op::SetInt:
            case Op::SetFloat: {
                std::optional<std::uint64_t> bits = in.Fixed(4);
                if (!bits) return std::nullopt;
                const auto word = static_cast<std::uint32_t>(*bits);
                if (static_cast<Op>(*op) == Op::SetInt)
                    value = static_cast<std::int32_t>(word);
                else
                    value = std::bit_cast<float>(word);
                break;
            }
            case Op::SetString: {
                std::optional<std::string_view> text = in.Text();
                if (!text) return std::nullopt;
                value = std::string(*text);
                break;
            }
            case Op::Delete:
                break;
            default:
                return std::nullopt;
        }
        frame.changes.insert_or_assign(std::string(*key), std::move(value));
    }
    return frame;
}

// For a payload of n bytes the size is at 0, the sequence at 4, the payload at 12 and the checksum
// at 12 + n, so a 4-byte payload makes a 20-byte record.
std::string Record(const PreferenceChanges& frame, std::uint64_t sequence) {
    std::string record;
    const std::string payload = Encode(frame);
    PutFixed(record, payload.size(), 4);
    PutFixed(record, sequence, 8);
    record += payload;
    // The checksum is computed before PutFixed appends it, so it covers everything in front of
    // itself, the size and sequence included.
    PutFixed(record, Crc32(record), 4);
    return record;
}

std::string Header(std::uint64_t base) {
    std::string header(kMagic, sizeof kMagic);
    PutFixed(header, base, 8);
    PutFixed(header, Crc32(header), 4);
    return header;
}

// The base of a valid header, or nullopt.
std::optional<std::uint64_t> ParseHeader(std::string_view header) {
    if (header.size() < RedoLog::kHeaderSize ||
        header.substr(0, sizeof kMagic) != std::string_view(kMagic, 8) ||
        GetFixed(header, 16, 4) != Crc32(header.substr(0, 16)))
        return std::nullopt;
    // Zero is refused because base_ uses it to mean that no header has been read.
    const std::uint64_t base = GetFixed(header, 8, 8);
    return base != 0 ? std::optional(base) : std::nullopt;
}

// Applies the whole records of `bytes` (which starts at a record) whose numbers follow on from
// `next`; answers how many bytes they span and moves `next` past them.
std::size_t ApplyRecords(std::string_view bytes, std::uint64_t& next, PreferenceChanges& logged) {
    std::size_t at = 0;
    while (bytes.size() - at >= kRecordOverhead) {
        const auto size = static_cast<std::uint32_t>(GetFixed(bytes, at, 4));
        // The size may be damaged, so it is held against the limit and the bytes left before it is
        // used. With 30 bytes left and a size of 20, only 14 remain for the payload and reading
        // stops.
        if (size > kLargestPayload || bytes.size() - at - kRecordOverhead < size) break;
        const std::string_view record = bytes.substr(at, 12 + size);
        if (GetFixed(bytes, at + 12 + size, 4) != Crc32(record) || GetFixed(bytes, at + 4, 8) != next) break;
        std::optional<PreferenceChanges> frame = Decode(record.substr(12));
        if (!frame) break;
        // Merged only after the whole frame has decoded, so a bad record leaves logged and next as
        // the last good one left them.
        logged.Then(*frame);
        ++next;
        at += kRecordOverhead + size;
    }
    return at;
}

// Retries interrupted and partial reads. If the file ends early, bytes is cut to what was read and
// the answer is false.
bool ReadAt(int fd, std::string& bytes, std::uint64_t offset, std::uint64_t size) {
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return done == size;
}

// Goes on after partial writes. On failure some of the bytes may already be in the file, so Append
// cuts them off again.
bool WriteAt(int fd, std::string_view bytes, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The file's length, asked for alone: on file systems with fine-grained timestamps, a stat
// that reads the modification time makes the next append stamp a fresh one and journal the
// inode, which more than doubles what a frame's append costs.
bool FileSize(int fd, std::uint64_t& size) {
#ifdef STATX_SIZE
    struct statx st {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_SIZE, &st) == 0 && (st.stx_mask & STATX_SIZE) != 0) {
        size = st.stx_size;
        return true;
    }
#endif
    struct stat plain {};
    if (::fstat(fd, &plain) != 0) return false;
    size = static_cast<std::uint64_t>(plain.st_size);
    return true;
}

// The file's identity, asked for alone (like FileSize, without touching its timestamps).
bool SameFile(int fd, const std::string& path) {
#ifdef STATX_INO
    struct statx open {
    }, named{};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO, &open) != 0 ||
        ::statx(AT_FDCWD, path.c_str(), 0, STATX_INO, &named) != 0)
        return false;
    // Inode numbers are unique only within one device, so the device has to match too.
    return open.stx_ino == named.stx_ino && open.stx_dev_major == named.stx_dev_major &&
           open.stx_dev_minor == named.stx_dev_minor;
#else
    struct stat open {
    }, named{};
    return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_ino == named.st_ino &&
           open.st_dev == named.st_dev;
#endif
}

// Reads errno, so call it before another system call can overwrite the cause.
std::string SystemError(const std::string& what, const std::string& path) {
    return what + " '" + path + "': " + std::strerror(errno);
}

}  // namespace

// Deletions stay in the map as nullopt so that they still hide the database's value: a=1, b=2
// followed by deleting a leaves a deleted and b=2. A later clear replaces everything, flag
// included.
void PreferenceChanges::Then(const PreferenceChanges& later) {
    if (later.clearedAll) {
        *this = later;
        return;
    }
    for (const auto& [key, value] : later.changes) changes.insert_or_assign(key, value);
}

RedoLog::~RedoLog() {
    Close();
}

// Puts the position back to nothing read, so the next Refresh that finds a valid header clears
// logged and replays from the first record. bytesWritten_ is kept; only Reset zeroes it.
void RedoLog::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    locked_ = false;
    base_ = 0;
    end_ = 0;
    next_ = 1;
}

void RedoLog::Reset(std::string path) {
    Close();
    path_ = std::move(path);
    bytesWritten_ = 0;
}

// True does not promise an open file: without create, a missing file is fine and leaves fd_ at -1,
// which callers must check.
bool RedoLog::Open(bool create, std::string& error) {
    if (fd_ >= 0) return true;
    fd_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
    if (fd_ < 0 && !create && errno == ENOENT) return true;          // no frame logged yet
    if (fd_ < 0) fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);  // a reader of a read-only copy
    // The file may have vanished between the two attempts, which counts as missing as well.
    if (fd_ < 0 && !create && errno == ENOENT) return true;
    if (fd_ < 0) error = SystemError("cannot open", path_);
    return fd_ >= 0;
}

// Tries, then sleeps a millisecond, until the deadline; a timeout of 0 still makes one attempt.
// Locks are not counted, so after a repeated Lock a single Unlock lets go.
bool RedoLog::Lock(int timeoutMs, std::string& error) {
    if (locked_) return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (!Open(true, error)) return false;
        // Zeroed start and length cover the whole file however far it grows, and
        // open-file-description locks require a zero l_pid.
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        if (::fcntl(fd_, F_OFD_SETLK, &whole) == 0) {
            locked_ = true;
            return true;
        }
        if (errno == EINTR) continue;
        // Only these two codes mean that somebody else holds the lock. Others, such as a file that
        // could only be opened for reading, would not pass by waiting.
        if (errno != EAGAIN && errno != EACCES) {
            error = SystemError("cannot lock", path_);
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            error = "another connection holds the lock of '" + path_ + "'";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void RedoLog::Unlock() {
    if (!locked_) return;
    struct flock whole {};
    whole.l_type = F_UNLCK;
    whole.l_whence = SEEK_SET;
    if (::fcntl(fd_, F_OFD_SETLK, &whole) != 0) Close();  // closing the file lets go for sure
    locked_ = false;
}

// Compares sizes and reads no records. A failed size query answers true, so that Refresh runs and
// reports the error.
bool RedoLog::MayHaveChanged() const {
    struct stat st {};
    if (fd_ < 0) return ::stat(path_.c_str(), &st) == 0;
    std::uint64_t size = 0;
    return !FileSize(fd_, size) || size != end_;
}

// Pass the same logged each time, since normally only the records beyond end_ are added to it. A
// writer must check Locked() afterwards, because moving a damaged file aside closes it even though
// the answer is true.
bool RedoLog::Refresh(PreferenceChanges& logged, bool writer, std::string& error) {
    if (!Open(false, error)) return false;
    if (fd_ < 0) return true;
    std::uint64_t size = 0;
    if (!FileSize(fd_, size)) {
        error = SystemError("cannot read", path_);
        return false;
    }
    std::string bytes;
    std::optional<std::uint64_t> base;
    // The header is read again on every call because its base is what shows that another writer
    // started the file over.
    if (size >= kHeaderSize && ReadAt(fd_, bytes, 0, kHeaderSize)) base = ParseHeader(bytes);
    if (!base) {
        // No header yet (a writer is creating the file) or a damaged one: nothing to replay.
        logged = {};
        // A base of 0 makes the next Append write a header first, and end_ at the full size keeps
        // MayHaveChanged quiet until the size changes.
        base_ = 0;
        end_ = size;
        if (size < kHeaderSize) return true;
        if (!writer) {
            error = "'" + path_ + "' has no valid header; the frames in it cannot be read";
            return true;
        }
        // Another writer moved this file aside already: the lock on it keeps no one out, and
        // the log is the file at the path now (the caller locks and reads that one).
        if (!SameFile(fd_, path_)) {
            Close();
            return true;
        }
        // The writer keeps the file's bytes aside and starts a new one.
        const std::string aside = path_ + ".corrupt-" + std::to_string(::time(nullptr));
        // Renamed while the lock is still held, so a writer waiting on the old file finds through
        // SameFile that the path no longer leads to it.
        if (::rename(path_.c_str(), aside.c_str()) != 0) {
            error = SystemError("cannot move aside the damaged", path_);
            return false;
        }
        Close();
        error =
            "'" + path_ + "' has no valid header and its frames cannot be read; moved it to '" + aside + "'";
        return true;
    }
    // Say this connection read records 1 to 3 under base 1. After another one starts over the
    // header says 4, so the old changes are dropped and reading begins again at record 4.
    if (*base != base_ || size < end_) {  // started over by another writer, or new to us
        logged = {};
        base_ = *base;
        end_ = kHeaderSize;
        next_ = *base;
    }
    if (size > end_) {
        if (!ReadAt(fd_, bytes, end_, size - end_)) {
            error = SystemError("cannot read", path_);
            return false;
        }
        // end_ moves over whole records only. A record still being written stays beyond it and is
        // tried again at the next refresh.
        end_ += ApplyRecords(bytes, next_, logged);
    }
    // Only the lock holder may cut, since to a reader the tail may be a record that another
    // connection is writing right now.
    if (writer && end_ < size) {
        // What a killed writer left of its last record, never a committed frame.
        if (::ftruncate(fd_, static_cast<off_t>(end_)) != 0) {
            error = SystemError("cannot cut the unfinished frame off", path_);
            return false;
        }
        error = "dropped " + std::to_string(size - end_) + " byte(s) of an unfinished frame at the end of '" +
                path_ + "'";
    }
    return true;
}

// The position changes only after both calls succeed. If old records 1 to 3 still follow a new
// header with base 4, a reader expects 4, finds 1 and stops.
bool RedoLog::WriteHeader(std::uint64_t base, std::string& error) {
    // The header first: a reader meeting the old records after it finds them out of sequence.
    if (!WriteAt(fd_, Header(base), 0) || ::ftruncate(fd_, static_cast<off_t>(kHeaderSize)) != 0) {
        error = SystemError("cannot write", path_);
        return false;
    }
    bytesWritten_ += kHeaderSize;
    base_ = base;
    end_ = kHeaderSize;
    next_ = base;
    return true;
}

// Needs a Refresh under the lock first: with base_ still 0 a header is written and the file cut
// down to it, which would discard records not yet read. The record is not forced to disk until
// Sync.
bool RedoLog::Append(const PreferenceChanges& frame, std::string& error) {
    if (!Open(true, error)) return false;
    if (base_ == 0 && !WriteHeader(next_, error)) return false;
    const std::string record = Record(frame, next_);
    if (!WriteAt(fd_, record, end_)) {
        // The message is built before the cut, which could change errno.
        error = SystemError("cannot write", path_);
        // Should the cut fail too, the next writer cuts the partial record off when it refreshes.
        if (::ftruncate(fd_, static_cast<off_t>(end_)) != 0)
            error += " (and cannot cut the partial frame off)";
        return false;
    }
    // Moved only once the whole record is written, so after a failure the next attempt reuses the
    // same offset and number.
    end_ += record.size();
    ++next_;
    bytesWritten_ += record.size();
    return true;
}

// Without an open file there is nothing to flush, and that counts as success.
bool RedoLog::Sync(std::string& error) {
    if (fd_ < 0 || ::fdatasync(fd_) == 0) return true;
    error = SystemError("cannot flush", path_);
    return false;
}

// Call it only once the records are in the database, since it discards them. Passing next_ as the
// new base keeps numbers from being reused. This connection already knows the new base, so its
// next Refresh does not clear logged by itself.
bool RedoLog::StartOver(std::string& error) {
    if (fd_ < 0 || !HasRecords()) return true;
    return WriteHeader(next_, error);
}

// Uses its own read-only descriptor and takes no lock. A file that cannot be opened or read to its
// full length counts as 0 records and leaves logged alone.
int RedoLog::ReadAll(const std::string& path, PreferenceChanges& logged) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st {};
    std::string bytes;
    int records = 0;
    if (::fstat(fd, &st) == 0 && ReadAt(fd, bytes, 0, static_cast<std::uint64_t>(st.st_size)))
        records = Parse(bytes, logged);
    ::close(fd);
    return records;
}

// The count is how far the sequence moved: base 4 with three good records ends at 7 and answers 3.
// A damaged tail is ignored.
int RedoLog::Parse(std::string_view file, PreferenceChanges& logged) {
    std::optional<std::uint64_t> base = ParseHeader(file);
    if (!base) return 0;
    std::uint64_t next = *base;
    ApplyRecords(file.substr(kHeaderSize), next, logged);
    return static_cast<int>(next - *base);
}

// Frames are numbered base, base + 1 and so on. The base must not be 0, or ParseHeader rejects the
// result.
std::string RedoLog::Image(std::uint64_t base, const std::vector<PreferenceChanges>& frames) {
    std::string file = Header(base);
    for (const PreferenceChanges& frame : frames) file += Record(frame, base++);
    return file;
}

}  // namespace engine
