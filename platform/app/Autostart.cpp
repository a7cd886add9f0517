/*
 * Starts a program at login by writing a desktop entry, and stops that by deleting it. Setting and
 * clearing both derive the file's path from the name alone, so an entry can be cleared only with
 * the name it was set with, under the same environment.
 */
#include "platform/app/Autostart.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "platform/app/TempFile.h"

namespace {
// An empty XDG_CONFIG_HOME counts as unset.
std::string AutostartDir() {
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::string(x) + "/autostart";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "/tmp") + "/.config/autostart";
}

// Makes each level in turn, as mkdir makes only one: "/a/b" gives "/a", then "/a/b". Starting at 1
// skips the leading slash, which would otherwise give an empty name. Levels that exist already are
// accepted.
bool MakeDirs(const std::string& dir) {
    for (size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos == dir.size() || dir[pos] == '/') {
            std::string part = dir.substr(0, pos);
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        }
    }
    return true;
}

// The desktop-entry form of one program path as the Exec value: quoted as one argument ('"', '`',
// '$' and '\' escaped inside the quotes), '%' doubled so no field code is read into it, and then
// the escapes every string value has ('\\', '\n', '\t', '\r').
std::string QuoteExec(const std::string& command) {
    // The quoting must come before the string escapes, because its own backslashes need escaping
    // too: a$b becomes "a\$b" here and "a\\$b" in the file. A backslash in the path ends up as
    // four.
    std::string quoted = "\"";
    for (char c : command) {
        if (c == '"' || c == '\\' || c == '`' || c == '$') quoted += '\\';
        quoted += c;
        if (c == '%') quoted += '%';
    }
    quoted += '"';
    std::string out;
    for (char c : quoted) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}
}  // namespace

std::string AutoRunFilePath(const std::string& name) {
    std::string safe;
    // A slash would point into a subfolder; "a/b" becomes "a_b.desktop".
    for (char c : name) safe += (c == '/' ? '_' : c);
    return AutostartDir() + "/" + safe + ".desktop";
}

bool SetAutoRun(const std::string& command, const std::string& name) {
    if (!MakeDirs(AutostartDir())) return false;
    std::string path = AutoRunFilePath(name);
    std::ostringstream entry;
    entry << "[Desktop Entry]\nType=Application\nName=" << name << "\nExec=" << QuoteExec(command)
          << "\nX-GNOME-Autostart-enabled=true\n";
    const std::string text = entry.str();
    TempFile file(path, 0644);
    return file.Write(text.data(), text.size()) && file.Place(Placing::Replace);
}

// Also false when there was no entry to remove.
bool ClearAutoRun(const std::string& name) {
    return ::unlink(AutoRunFilePath(name).c_str()) == 0;
}
