#pragma once
#include <sys/types.h>

#include <functional>
#include <string>

// New files that never replace one already there. A recording or snapshot whose usual name is
// taken (the clock went back, two in one second) gets the first free of "NAME-1.ext",
// "NAME-2.ext", ... instead. Any thread.

// `path` with "-n" before the extension of its last component ("v/1-0305-070809.avi", 2 ->
// "v/1-0305-070809-2.avi"); a name without a dot gets it at the end. `path` itself for n <= 0.
std::string NumberedFileName(const std::string& path, int n);

// Whether `path` is held by something the file system does not show yet (a file still being
// created on another thread).
using NameTaken = std::function<bool(const std::string& path)>;

// The first of `path`, NAME-1, NAME-2, ... that names nothing on disk (a dangling link counts as
// taken) and that `taken` does not hold. Empty when none of the first thousand is free.
std::string FirstFreeFileName(const std::string& path, const NameTaken& taken = {});

// Renames `from` to `to` only when nothing is at `to`; false with errno EEXIST when something is.
bool RenameNoReplace(const std::string& from, const std::string& to);

// Renames `from` to the first free of `to`, NAME-1, NAME-2, ...; `to` then holds the name taken.
// False with errno set when no name could be taken (`from` is left as it was).
bool RenameToFreeName(const std::string& from, std::string& to);

// Creates the first free of `path`, NAME-1, NAME-2, ... exclusively (O_EXCL: a link is never
// followed) with `flags` added to O_CREAT | O_EXCL | O_CLOEXEC; `path` then holds the name
// taken. The descriptor, or -1 with errno set.
int CreateFreeFile(std::string& path, int flags, mode_t mode);
