// Keeping damaged files: a store that finds its file unreadable moves it aside under a name that
// says so, <file>.damaged-<YYYYMMDD-HHMMSS> (with "-1", "-2" … appended when that name is taken),
// and starts afresh, so nothing that was stored is ever deleted.
#pragma once

#include <string>

namespace eng {

// A free .damaged-<time> name beside `path` (none of its SQLite side files -journal and -wal
// taken either); empty with `error` set when none is free.
std::string FreeAsideName(const std::string& path, std::string& error);

// Moves `path` and its side files (-journal, -wal) to a free .damaged-<time> name and drops a
// leftover -shm; returns the new name, or empty with `error` set.
std::string MoveFileAside(const std::string& path, std::string& error);

}  // namespace eng
