/*
 * Builds each message from a sentence naming the folder and a shared ending chosen by errno. The
 * error comes in as an argument, so a caller must keep errno before another call changes it.
 */
#include "engine/disk/UnwritableFolderText.h"

#include <cerrno>
#include <cstring>

namespace {
// What cannot be saved, and what helps.
std::string Consequence(const std::string& title, int error) {
    // Starts with a space because it is appended straight after the full stop of the first
    // sentence.
    std::string text = " Recordings, snapshots, the log and the settings cannot be saved there.";
    if (error == EACCES || error == EPERM)
        text += " Please run " + title + " as a user who can write this folder.";
    else if (error == EROFS)
        text += " Its file system is read-only.";
    return text;
}
}  // namespace

std::string UnwritableFolderText(const std::string& title, const std::string& folder, int error) {
    return "The folder " + folder + " cannot be written (" + std::strerror(error) + ")." +
           Consequence(title, error);
}

std::string UnmadeFolderText(const std::string& title, const std::string& folder, int error) {
    // No system text here: the sentence already says what ENOENT means, and Consequence adds no
    // advice for it.
    if (error == ENOENT) return "The folder " + folder + " does not exist." + Consequence(title, error);
    return "The folder " + folder + " cannot be made (" + std::strerror(error) + ")." +
           Consequence(title, error);
}
