// kelvane's codec chooser as a person sees it, and its picture for a person to look at.
#include <gtest/gtest.h>

#include <QDir>

#include "camerasettings/CodecDlg.h"
#include "tests/camerasettings/CodecChooserLook.h"
#include "ui/UiTestApp.h"

namespace {

TEST(CodecChooserLook, TextsReadOnTheDialogsBrushAndTheListHasItsGrid) {
    UiApp();
    CVCCodecDlg chooser;
    chooser.SetCurrent("Microsoft Video 1", 0, false);
    EXPECT_EQ(CodecChooserLookFaults(&chooser), std::vector<std::string>{});
    if (const char* dir = std::getenv("KV_SCREENS_DIR"))
        chooser.grab().save(QDir(dir).filePath("camera-codec-chooser.png"));
}

}  // namespace
