// Whole-file reading and writing, folders and the program's own folder.
// Every path is a GBK text; it is turned into the file system's name here.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "text/text.h"

namespace dedidore {

// Takes the place of the backslash in every path the program builds.
#ifdef _WIN32
inline constexpr char kPathSeparator[] = "\\";
#else
inline constexpr char kPathSeparator[] = "/";
#endif

using Bytes = std::string;

// The folder that holds the running executable, without a trailing separator.
Text runDirectory();

// Makes path the process's current folder; the runDirectory of an executable
// at the root of a drive or of the file system stands for that root.
bool setCurrentDirectory(std::string_view path);

// The whole file; empty when the path is empty or the file cannot be read.
// Only regular files are read: a pipe or a device (or a link to one) reads as
// nothing, at once, rather than waiting for a writer or reading forever.
Bytes readFile(std::string_view path);

// The whole file, the empty sequence for a file that does not exist, and
// nullopt for one that exists but cannot be read: a caller about to rewrite a
// file must not take an unreadable file for an empty one.
std::optional<Bytes> readFileForRewrite(std::string_view path);

// readFileForRewrite into bytes, whose storage is reused: an editor that reads
// one large file after another then gets no new memory (and no page faults)
// for each. False, and bytes empty, for a file that exists but cannot be read.
bool readFileForRewrite(std::string_view path, Bytes& bytes);

// Replaces the file atomically: the bytes go to a temporary file in the same
// folder, which is flushed and renamed over the original. On any failure the
// original stays byte for byte as it was and the result is false.
bool writeFile(std::string_view path, std::string_view bytes);

// writeFile of the parts one after another, without joining them first: an
// edit in the middle of a large file writes the unchanged rest from where it is.
bool writeFileParts(std::string_view path, std::initializer_list<std::string_view> parts);

// Creates that one folder; false when it exists or cannot be made.
bool createDirectory(std::string_view path);

// Whether the entry of exactly that name exists and is not a folder (a file as
// findFile's files filter counts one) or is a folder. Unlike findFile, "*" and
// "?" are plain characters here: a name may hold them on POSIX systems, and
// "what?.png" must not be answered by "whatX.png". False for the empty path.
bool isFile(std::string_view path);
bool isFolder(std::string_view path);

// Gives the file the new path (on the same volume). False, with nothing
// changed, when the target exists or the file cannot be moved: a move never
// replaces a file.
bool moveFile(std::string_view from, std::string_view to);

// Gives the file a second name (a hard link) without copying it: a file that
// is later replaced atomically keeps its old content under that name. False
// where the file system has no such links, or when newPath exists.
bool linkFile(std::string_view existing, std::string_view newPath);

// Deletes the file; false for a folder or a file that cannot be deleted.
bool removeFile(std::string_view path);

// Deletes the folder if it is empty; false otherwise, with nothing changed.
bool removeEmptyFolder(std::string_view path);

// What tells that a file changed since it was read, without reading it: its
// size and the time it was last written, in the platform's own units.
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the entry of exactly that name, or nullopt when there is none
// or it is a folder.
std::optional<FileStamp> fileStamp(std::string_view path);

// A file open for reading parts of it, for a reader that looks at the start
// of many files: one open and one read of each, and its stamp without a
// second look-up of its name.
class OpenedFile {
public:
    virtual ~OpenedFile() = default;
    // The stamp as fileStamp gives it, taken when the file was opened.
    virtual FileStamp stamp() const = 0;
    // Up to length bytes from offset into out; the number read, fewer only at
    // the end of the file as it was when opened (bytes written since are not
    // read). nullopt when reading fails.
    virtual std::optional<std::size_t> readAt(std::uint64_t offset, char* out,
                                              std::size_t length) = 0;
};

// The regular file of exactly that name, opened for reading; nullptr when
// there is none or it cannot be opened. Never waits: a pipe or a device is
// refused as readFile refuses it.
std::unique_ptr<OpenedFile> openFile(std::string_view path);

// A folder held open, so that many of its files are opened by name without
// the folder's own path being looked up again for each.
class OpenedFolder {
public:
    virtual ~OpenedFolder() = default;
    // openFile and fileStamp of the entry of that bare name in the folder.
    virtual std::unique_ptr<OpenedFile> openFile(std::string_view name) = 0;
    virtual std::optional<FileStamp> fileStamp(std::string_view name) = 0;
};

// nullptr when path names no folder that can be read.
std::unique_ptr<OpenedFolder> openFolder(std::string_view path);

} // namespace dedidore
