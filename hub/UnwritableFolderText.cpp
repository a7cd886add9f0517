/*
 * Builds the text for a folder that cannot be written from the errno of the failure; permission
 * errors add advice, a read-only file system adds a note, other codes nothing.
 */
#include "hub/UnwritableFolderText.h"

#include <cerrno>
#include <cstring>

std::string UnwritableFolderText(const std::string& title, const std::string& folder, int error) {
    std::string text = "The folder " + folder + " cannot be written (" + std::strerror(error) +
                       "). Recordings, snapshots, the log and the settings cannot be saved there.";
    if (error == EACCES || error == EPERM)
        text += " Please run " + title + " as a user who can write this folder.";
    else if (error == EROFS)
        text += " Its file system is read-only.";
    return text;
}
