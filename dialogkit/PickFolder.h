#pragma once
#include <functional>
#include <string>

class QWidget;

// The folder picker of the settings dialogs: the chosen folder, or "" when cancelled or failed.
std::string PickFolder(QWidget* owner, const std::string& title);

// Tests replace the picker with `picker`; an empty function restores it.
using FolderPicker = std::function<std::string(QWidget* owner, const std::string& title)>;
void SetFolderPickerForTest(FolderPicker picker);
