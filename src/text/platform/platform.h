// Everything in the text library that differs between POSIX systems and
// Windows, behind one interface: conversion between GB18030 and UTF-8, whole
// files, folders, the program's folder and folder enumeration. One of
// platform/posix and platform/windows implements it; the public headers of
// src/text build on it and hold the rules that are the same everywhere.
// Paths are GBK texts throughout; each platform turns them into its own names.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "text/files.h"
#include "text/text.h"

namespace dedidore::platform {

// Converts all of input. A byte sequence that does not convert makes the
// result nullopt when replacement is empty; otherwise replacement takes the
// place of its first byte and the conversion goes on with the next byte.
std::optional<std::string> gb18030ToUtf8(std::string_view input, std::string_view replacement);
std::optional<std::string> utf8ToGb18030(std::string_view input, std::string_view replacement);

// The folder of the running executable, without a trailing separator.
Text executableFolder();

// Makes path the process's current folder; the empty text stands for the
// root of the file system (the folder of an executable that sits at the root).
bool changeCurrentFolder(std::string_view path);

// The whole file into bytes, whose storage is reused; false, and bytes empty,
// when it cannot be read or is not a regular file (which is never opened in a
// way that could wait); absent tells whether it does not exist at all. path
// is not empty.
bool readWholeFile(std::string_view path, Bytes& bytes, bool& absent);

// Replaces the file atomically through a temporary file in the same folder;
// its new content is the parts one after another. path is not empty.
bool replaceFile(std::string_view path, std::initializer_list<std::string_view> parts);

// Creates that one folder. path is not empty.
bool makeFolder(std::string_view path);

// The size and last-write time of the entry of exactly that name; nullopt
// when it is missing or a folder. path is not empty.
std::optional<FileStamp> readFileStamp(std::string_view path);

// Gives the file at from the name to, which must not exist: false, and
// nothing changed, when it does or the move fails. Both are non-empty.
bool moveFile(std::string_view from, std::string_view to);

// Gives the existing file the second name link (a hard link), which must not
// exist. False where the file system has no such links. Both are non-empty.
bool linkFile(std::string_view existing, std::string_view link);

// Deletes the file (never a folder). path is not empty.
bool deleteFile(std::string_view path);

// Deletes the folder when it is empty. path is not empty.
bool deleteEmptyFolder(std::string_view path);

// A regular file opened for reading parts of it (openFile in files.h). path
// is not empty.
std::unique_ptr<OpenedFile> openRegularFile(std::string_view path);

// A folder held open for openFolder in files.h. path is not empty.
std::unique_ptr<OpenedFolder> openFolderForReading(std::string_view path);

enum class EntryKind { Missing, File, Folder };

// What the entry of exactly that name is, following symbolic links; anything
// that is not a folder is a File. path is not empty.
EntryKind entryKind(std::string_view path);

// One entry of a folder, named as the file system names it, in UTF-8.
struct FolderEntry {
    std::string name;
    bool isFolder = false;
};

// The open enumeration of the entries that match one pattern. On Windows the
// entries come in the file system's own order, which on NTFS is that of
// nameOrderLess (text/name_order.h); elsewhere they are sorted to match it.
class EntryListing {
public:
    virtual ~EntryListing() = default;
    // The next matching entry ("." and ".." never come); false when none is left.
    virtual bool next(FolderEntry& entry) = 0;
};

// Starts an enumeration for pattern, a path whose last component may hold
// "*" and "?" (matched by wildcardMatches); without wildcards it names one
// entry. nullptr when nothing can match: a name that does not convert, an
// empty last component, a folder that cannot be read or a missing entry.
// Unordered, the entries come in whatever order the file system keeps them.
enum class ListingOrder { Names, Unordered };
std::unique_ptr<EntryListing> listEntries(std::string_view pattern,
                                          ListingOrder order = ListingOrder::Names);

} // namespace dedidore::platform
