#pragma once
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "core/SysDataStore.h"
#include "dialogkit/PickFolder.h"
#include "dialogkit/ShellOpen.h"
#include "platform/app/MessageBox.h"
#include "ui/Readability.h"
#include "ui/UiTestApp.h"

// A settings store over a file in a fresh folder, the message boxes, folder picker and shell open
// captured, and the autostart entries kept inside the folder.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No input-method plugin: under the leak checker its thread-local state crashes the exit scan.
        if (qEnvironmentVariableIsEmpty("QT_IM_MODULE")) qputenv("QT_IM_MODULE", "none");
        UiApp();
        ASSERT_TRUE(dir.isValid());
        qputenv("XDG_CONFIG_HOME", Path("config").c_str());
        store = std::make_unique<CSysDataStore>(Path("SysData.dat"));
        SetMessageBoxPresenter(
            [this](const std::string& title, const std::string& text, MsgIcon, MsgButtons) {
                boxes.push_back(title + ": " + text);
                return answer;
            });
        SetFolderPickerForTest([this](QWidget*, const std::string& title) {
            pickerTitles.push_back(title);
            return pickedFolder;
        });
        SetShellOpenerForTest([this](const std::string& path, bool maximised) {
            opened.push_back(path + (maximised ? " (maximised)" : ""));
            return true;
        });
    }
    void TearDown() override {
        SetMessageBoxPresenter(nullptr);
        SetFolderPickerForTest(nullptr);
        SetShellOpenerForTest(nullptr);
        qunsetenv("XDG_CONFIG_HOME");
    }
    std::string Path(const std::string& name) const {
        return dir.filePath(QString::fromStdString(name)).toStdString();
    }
    // The tree as SysData.dat holds it now.
    std::unique_ptr<CSysDataStore> Reload() const {
        auto other = std::make_unique<CSysDataStore>(store->m_strFilePath);
        EXPECT_TRUE(other->SaveOrLoad(false));
        return other;
    }

    QTemporaryDir dir;
    std::unique_ptr<CSysDataStore> store;
    std::vector<std::string> boxes;
    MsgAnswer answer = MsgAnswer::Ok;
    std::vector<std::string> pickerTitles;
    std::string pickedFolder;
    std::vector<std::string> opened;
};
