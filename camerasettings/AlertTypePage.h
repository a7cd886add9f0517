#pragma once
#include <string>

#include "camerasettings/CamPage.h"

class CAlertPage;
class CSkinStateHandButton;
class QLabel;

// The "alerttype" tab (template 392): what each alert action does, on eight alert pages of which one is
// shown at a time, chosen with a vertical strip of tab buttons. Loading and saving go through every
// page. A new tab always starts on the sound page. UI thread.
class CAlertTypePage : public CCamPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 392;
    static constexpr int kSkinId = 574;
    enum ControlIdNumber { kTitle = 1448, kPageFrame = 1247 };
    static constexpr int kPages = 8;
    struct PageKey {
        const char* key;
        int tabId;
        const char* caption;
        const char* titleSuffix;
    };
    // In the order of the pages' members.
    static const PageKey kKeys[kPages];

    CAlertTypePage(const CamPageContext& context, QWidget* parent);

    void Load(const CCameraData& camera) override;
    void Save(CCameraData& camera) const override;
    void SetCameraIndex(int index) override;

    // Shows the page of `key` ("sound", "video", "snap", "email", "run", "url", "client", "ftp").
    void SelectAlertPage(const std::string& key);
    const std::string& CurrentKey() const { return m_strKey; }
    CAlertPage* AlertPage(const std::string& key) const;
    QString Title() const;
    // Writes the working camera's name and the shown page's suffix into the title line.
    void ShowTitle();

private:
    void ShowAlertPage();
    int KeyIndex(const std::string& key) const;

    std::string m_strKey = "sound";
    CAlertPage* m_pages[kPages] = {};
    CSkinStateHandButton* m_tabs[kPages] = {};
    QLabel* m_title = nullptr;
    QRect m_frame;
};
