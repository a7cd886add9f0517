#pragma once
#include <string>

class QWidget;

// The folder picker: the chosen folder's path, or "" when cancelled. A chosen entry without a
// local path shows "Failed to get directory" and gives "".
std::string BrowseForFolder(QWidget* owner, const std::string& title);
