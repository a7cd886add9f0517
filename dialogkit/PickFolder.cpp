/*
 * Asks the installed test picker when there is one and BrowseForFolder otherwise; the picker
 * starts out empty.
 */
#include "dialogkit/PickFolder.h"

#include "platform/app/FolderBrowser.h"

namespace {
FolderPicker& Picker() {
    static FolderPicker picker;
    return picker;
}
}  // namespace

std::string PickFolder(QWidget* owner, const std::string& title) {
    if (Picker()) return Picker()(owner, title);
    return BrowseForFolder(owner, title);
}

void SetFolderPickerForTest(FolderPicker picker) {
    Picker() = std::move(picker);
}
