#pragma once
#include <QDialog>
#include <string>

#include "ui/toolkit/JpegPicture.h"

class CFileListDlg;

// "File Manager" (template 843): the skinned frame around the file list page, with Close. Both
// programs use it, each with its own skin and its own video and snapshot folders. UI thread.
class CFileManDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 843;
    static constexpr int kSkinId = 1073;  // kelvane's frame
    static constexpr int kClose = 1970;

    CFileManDlg(const std::string& videoFolder, const std::string& snapshotFolder, int skinId = kSkinId,
                QWidget* parent = nullptr);

    CFileListDlg* Page() const { return m_page; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CFileListDlg* m_page = nullptr;
    CJpegPicture m_skin;
};
