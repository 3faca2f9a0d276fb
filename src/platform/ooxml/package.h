// The ooxml package: one zip archive of parts (.xlsx, .docx, .hwpx), read and written by
// our own zip code.
//
// Open reads the archive's central directory only; a part is inflated when it is read.
// A save writes a new archive beside the target under a hidden temporary name
// (".~<name>.tolvex-XXXXXX"), then renames it over the target, so a failed or interrupted
// save leaves the old file whole (a file given a name nothing had is flushed first, so a
// crash never leaves it empty). Parts that were set are deflated; every other entry's
// stored bytes (local header included) are copied from the old file by the kernel
// (copy_file_range), and a new central directory is written: untouched parts come back
// byte for byte. Those bytes are copied only from the very file that was read: before the
// copy and again just before the rename, a save finding the file on disk changed since
// (another program saved a new file over it, or wrote into it, whatever it did to its
// times; file_version's rule) is refused (ChangedOnDisk) and writes nothing. A file whose
// times alone changed (touched, a mode changed, linked, an extended attribute set) is
// checked by its bytes (its directory, and every entry the save copies), and saved when it
// holds what was read. Another program's save in the microseconds between that last check
// and the rename is the one window left. After the rename the package reads the new file
// through the descriptor it wrote it with, stamped as it took its place, so a write at the
// path in the moment after is a change to the next save.
//
// A save takes the CRC-32 of every byte it writes (file_version::Version::written_crc, which
// the backups check their copies by): a part it writes as it goes, an entry it copies from
// the CRC-32 the save that wrote that entry took, kept with the version written for the
// package and for any package of this process that opens that version afresh (the same
// stamp and directory; the last few files written), and read back from the new file only
// for an entry no save of ours is known to have written.
//
// A package opened through a symbolic link saves into the file the link names (the link
// stays a link) while that is the file read; path() is the path as given, and a save
// finding that it names another file now (the link replaced or pointed elsewhere) is
// refused (ChangedOnDisk): the package opened again from the path reads what it names.
//
// Part names are the zip entry names ("word/document.xml", "[Content_Types].xml"), never
// with a leading slash. Not thread-safe: one Package belongs to one thread at a time.
#pragma once

#include <QString>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_version.h"

namespace ooxml {

enum class ErrorKind {
    FileMissing,       // no file at the path
    PermissionDenied,  // the file (or its folder, on save) may not be read or written
    NotZip,            // not a zip archive, or a truncated or damaged one
    MissingMainPart,   // a zip, but without the document's main part
    BadPart,           // a part is missing, damaged, too large or does not parse
    WriteFailed,       // the new archive could not be written
    ChangedOnDisk,     // the file was changed on disk since it was read: a save would lose
                       // the other program's version or copy from the wrong places
    Exists,            // an exclusive save_as found a file at the path (SaveOptions::exclusive)
};

struct DeflatedPiece;
class PartReader;

class Error : public std::runtime_error {
public:
    Error(ErrorKind kind, const QString& message, std::string part = {});
    ErrorKind kind() const { return kind_; }
    QString message() const { return QString::fromUtf8(what()); }
    // The part the error is about (BadPart), or empty.
    const std::string& part() const { return part_; }

private:
    ErrorKind kind_;
    std::string part_;
};

// A part's bytes, read without a zero-filled copy. Mutable so that a parser may work in
// place (pugi::xml_document::load_buffer_inplace).
class Bytes {
public:
    Bytes() = default;
    explicit Bytes(size_t size);
    char* data() { return data_.get(); }
    const char* data() const { return data_.get(); }
    size_t size() const { return size_; }
    std::string_view view() const { return {data_.get(), size_}; }
    std::string str() const { return std::string(view()); }

private:
    std::unique_ptr<char[]> data_;
    size_t size_ = 0;
};

// The largest part we inflate: far above any real document, far below a hostile claim.
inline constexpr size_t kMaxPartSize = 512u << 20;
// The most all the entries of one package may hold inflated, together: the sum of the
// sizes their directory records claim (reading holds each entry to its claim). Checked at
// open, before anything is inflated: a small archive of many large parts is refused at once.
inline constexpr uint64_t kMaxPackageSize = 1ull << 30;
// The same for a road that holds several packages at once (the merger's inputs, the
// downloads of one library import), through one SizeBudget.
inline constexpr uint64_t kMaxRoadSize = 2ull << 30;

// The inflated bytes a road may open over several packages: each package opened with it
// counts its entries' total against it. One thread at a time.
class SizeBudget {
public:
    explicit SizeBudget(uint64_t limit = kMaxRoadSize) : limit_(limit) {}
    uint64_t limit() const { return limit_; }
    uint64_t used() const { return used_; }
    // Counts `bytes` for the package at `where`; throws BadPart, counting nothing, when the
    // total would pass the limit.
    void take(uint64_t bytes, const QString& where);

private:
    uint64_t limit_;
    uint64_t used_ = 0;
};

// For tests: what runs as a save starts (before it checks the file it read), in the moment
// before its new file takes its name (after its last check) and in the moment after, given
// the target.
struct SaveSeams {
    std::function<void(const QString& target)> at_start = nullptr;
    std::function<void(const QString& target)> before_rename = nullptr;
    std::function<void(const QString& target)> after_rename = nullptr;
};

struct SaveOptions {
    // fsync the new file and its folder before returning: for the saves that must
    // survive a power cut (the end of a run, the teacher's own save).
    bool durable = false;
    // save_as only: take the path only when nothing has that name (a file, a folder, a
    // link, even one to a missing file), else Exists, writing nothing. The new file gets the
    // name atomically, so of two processes saving to the same new name one gets Exists.
    // save_as to the package's own path is Exists too (its file has the name).
    bool exclusive = false;
    const SaveSeams* seams = nullptr;
};

class Package {
public:
    ~Package();
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    // Throws FileMissing, PermissionDenied or NotZip, or BadPart when the entries claim
    // more than kMaxPackageSize inflated (or more than `budget` has left). Removes our own
    // temporary files left beside it by an earlier, interrupted save (atomic_file's rule).
    // A save removes those of every file in the folder it writes into, the first time it
    // writes there.
    static std::unique_ptr<Package> open(const QString& path, SizeBudget* budget = nullptr);
    // A package read from memory (no path until save_as). Throws NotZip or BadPart as open.
    static std::unique_ptr<Package> from_bytes(std::string bytes, SizeBudget* budget = nullptr);
    // An empty package, not on disk.
    static std::unique_ptr<Package> create();
    // Whether the package file at `path` reads whole: every entry's local header matches
    // its directory record and its data inflates to its size and CRC-32 (on the deflate
    // workers). Never throws: a file that is missing, no zip or damaged is false. It removes
    // nothing beside the file (unlike open()).
    static bool reads_whole(const QString& path);

    // As given to open() or save_as() (a symbolic link stays one); empty until saved for
    // created and in-memory packages.
    QString path() const;

    // Entry names in archive order (stored entries, then the ones added since), without
    // the removed ones.
    std::vector<std::string> entries() const;
    bool has(std::string_view name) const;

    // A part's bytes (what was set, or the stored entry inflated). Throws BadPart when
    // the part is missing, damaged, encrypted, compressed by an unknown method, or claims
    // a size beyond kMaxPartSize or beyond what its compressed bytes can hold.
    Bytes read_bytes(std::string_view name) const;
    std::string read(std::string_view name) const { return read_bytes(name).str(); }
    // The same text a slice at a time (part_reader.h), never whole in memory, for a large
    // part read once front to back; the damage read_bytes() finds shows when the reader
    // reaches it. The package must outlive the reader.
    std::unique_ptr<PartReader> read_in_slices(std::string_view name) const;

    // Replaces a part or adds it (at the end of the archive).
    void set(std::string_view name, std::string data);
    // The same, written without compression (an .hwpx's "mimetype", which readers find at
    // a fixed offset).
    void set_stored(std::string_view name, std::string data);
    // The same for a large part that changes a little between saves (a worksheet's row
    // groups): `piece_starts` are ascending offsets into `data` where new pieces begin.
    // Each piece is deflated on its own, here and now (on a few worker threads), so the
    // caller may reuse `data` at once; a piece whose text is the same as the same piece's
    // at this part's previous save (by this package, or as an earlier save in pieces
    // stored it; told by its length and two checksums, the old text is not kept) reuses its
    // deflated bytes, so a save costs about the pieces that changed. The result is one
    // ordinary deflated entry.
    void set_in_pieces(std::string_view name, std::string_view data, const std::vector<size_t>& piece_starts);
    // The same for a part the caller deflated as it wrote it (deflate_stream.h): `pieces`
    // joined in order are its deflated bytes, which the package ends and writes as they
    // are. Reading the part back inflates them.
    void set_deflated(std::string_view name, std::vector<std::shared_ptr<const DeflatedPiece>> pieces);
    // For a package that is only read: a part an earlier save wrote in pieces is read
    // whole, its pieces not kept for a save to come.
    void keep_no_pieces();
    // Removes a part; nothing happens when there is none.
    void remove(std::string_view name);

    // True when a save would write something (a part was set or removed, or the package
    // is not on disk yet).
    bool modified() const;

    // Writes the changes into the file the package came from (nothing when unmodified
    // unless options.durable): through a symbolic link, into the file the link names, which
    // must be the file read. Throws PermissionDenied or WriteFailed (the old file is then
    // whole) or WriteFailed when the package has no path; ChangedOnDisk, writing nothing,
    // when the file at the path or the one read no longer holds the version read, or when
    // the path names another file now (a link replaced by a file or pointed elsewhere):
    // opening the path again reads what it names. A path that names nothing now (the file
    // deleted, a link to a missing file) gets the version read back, with the changes,
    // unless something takes the name meanwhile. Returns the version written and the
    // version it was made from.
    file_version::Written save(const SaveOptions& options = {});
    // Writes the whole package to a path (an existing file there is replaced atomically,
    // a symbolic link there included: never written through; with options.exclusive,
    // Exists when anything has the name); the package then belongs to that path. Its own
    // path is saved into as save() does. ChangedOnDisk as save() when entries would be
    // copied from a file read that has changed since. A whole file written to another path
    // was made from no version of a file there.
    file_version::Written save_as(const QString& path, const SaveOptions& options = {});

    // The file this package reads now (after a save: the file that save wrote) as the
    // version it was read as, held open for the caller; empty for a package not read from
    // a file. A copy of that version reads from it, not from the path.
    file_version::Held held_version() const;

private:
    struct Impl;
    Package();
    std::unique_ptr<Impl> d;
};

// The bytes of a version a save of ours wrote are not those that save took the CRC-32 of
// (another program wrote into the file in place within the clock's tick, which its times
// missed): what this process keeps of them is forgotten, so the next save copying entries
// from that version reads them back rather than carrying on CRC-32s its bytes no longer
// give (and backing it up fails no more). Thread-safe.
void forget_written_bytes(const file_version::Version& version);

// fsync of a file and of the folder holding it (so a rename into it is on disk too).
// Returns false with the reason.
bool sync_to_disk(const QString& path, QString* error = nullptr);

// The program's end: the threads kept to deflate the parts of a save beside the thread
// saving are asked to stop and joined by `deadline` (let go past it); a save after that
// deflates on its own thread.
void end_deflate_workers(std::chrono::steady_clock::time_point deadline);

// Whether anything (a file, a folder, a link, even one to a missing file) has the name.
bool name_taken(const QString& path);
// Why a save at `path` is refused for want of permission (the file there, or the folder it
// goes into, may not be written), in the save's own words; empty when neither refuses.
QString refuses_writes(const QString& path);

// The temporary name pattern of our saves beside `path`: ".~<file name>.tolvex-"
// (atomic_file's, the program's own marker; a long file name shortened so that the
// temporary's name fits the file system).
QString temporary_prefix(const QString& path);
// True for a name of that pattern (any file name, then mkstemp's six characters).
bool is_save_temporary(std::string_view name);
// Removes the save temporaries of the one file at `path` left beside it by a save that never
// ended (atomic_file's rule: ours, this user's, last written before this process started);
// how many went. Opening a package does so; so does the next start for a save it noted.
int remove_stale_temporaries_of(const QString& path);

// The version of the package file at `path` now (links followed): its stamp and the
// digest of its central directory and end records, as a package reading it takes them
// (no digest when it does not end as a zip). None when there is no file to read.
std::optional<file_version::Version> version_of(const QString& path);

}  // namespace ooxml
