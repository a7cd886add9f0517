#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>

// How a finished temporary file takes its target's name.
enum class Placing {
    Replace,    // over whatever is there
    NoReplace,  // only where nothing is; fails with EEXIST otherwise
    FreeName,   // at the first free of the target, NAME-1, NAME-2, ... (Target() then names it)
};

// A file written whole or not at all: its bytes go to a temporary file beside the target, which
// takes the target's name only once it is complete, so a reader, a crash or a cut copy never
// leaves part of a file under the real name. The temporary file is the first free of ".NAME.tmp",
// ".NAME-1.tmp", ... (hidden; created exclusively, so never through a link). It is locked (flock)
// from its making until it is placed or removed, so another process removing leftovers passes it
// by. Unless placed, it is removed when the TempFile goes. One owner, any thread.
class TempFile {
public:
    // Creates the temporary file for `target` with `mode` exactly (the umask does not count), set
    // before a byte is written: a file of passwords is never readable by others on the way.
    TempFile(std::string target, mode_t mode);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // Whether the temporary file was created; Error() tells why not.
    bool Created() const { return !m_path.empty(); }
    // The system's error number of the step that failed.
    int Error() const { return m_error; }
    // The temporary file, open for writing through Fd() until Place. Written through Fd() alone:
    // its name may be replaced meanwhile by anyone who may write the folder.
    const std::string& Path() const { return m_path; }
    const std::string& Target() const { return m_target; }
    int Fd() const { return m_fd; }
    // Writes all of `size` bytes at the file's current end; false with Error() set.
    [[nodiscard]] bool Write(const void* data, size_t size);
    // Closes the file, after syncing it to the disk with `sync`, and renames it into place as
    // `how` says. False with Error() set: the temporary file is then removed, the target untouched.
    [[nodiscard]] bool Place(Placing how, bool sync = false);

    // Whether `name` (without its folder) is a name TempFile gives its temporary files: what a
    // write cut by the end of the process leaves behind.
    static bool IsTempName(const std::string& name);
    // The name of the target whose temporary file is called `name` (".a.avi-2.tmp" -> "a.avi");
    // "" when `name` is no such name. A target whose own name ends in "-N" reads without it.
    static std::string TargetNameOf(const std::string& name);
    // Removes the temporary file at `path` unless a process writes it (holds its lock) or it is
    // not a regular file; true when removed.
    static bool RemoveUnlessWritten(const std::string& path);
    // Removes the temporary files beside `target` that writes cut by the end of a process left:
    // its own names and "NAME.tmp", the one older builds used. Files other processes are writing
    // stay, so it may run while another program saves the same target.
    static void RemoveLeftovers(const std::string& target);

private:
    bool Fail();

    std::string m_target;
    std::string m_path;  // empty until created and once placed or removed
    int m_fd = -1;
    int m_error = 0;
};
