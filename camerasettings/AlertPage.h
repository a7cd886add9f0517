#pragma once
#include <QRect>
#include <QString>
#include <functional>
#include <string>

#include "camerasettings/CamPage.h"

class CSkinImageHandButton;
class QComboBox;
class QLabel;
class QLineEdit;

// One alert page of the alert-type tab: a child of that tab on the alert pages' skin, loaded and saved
// by the dialog through the tab. Its Test runs the alert once through the hub. UI thread.
class CAlertPage : public CCamPage {
    Q_OBJECT
public:
    static constexpr int kSkinId = 958;
    static constexpr const char* kNotShown = "The camera is not shown in the current view.";

    CAlertPage(int templateId, const CamPageContext& context, QWidget* parent);

protected:
    QLabel* Label(const QString& text, const QRect& rect);
    QLineEdit* Edit(int id, const QRect& rect);
    QComboBox* Combo(int id, const QRect& rect, const QStringList& items);
    CSkinImageHandButton* Button(int id, const QString& text, int x, int y);
    // Every edit of these reports to the dialog.
    void ReportEdits(QLineEdit* edit);
    void ReportEdits(QComboBox* box);

    // The slot that shows the edited camera; -1 after telling the user it is not shown.
    int TestSlot();
    // The folder the snapshot page shows, where the tests' snapshots go.
    std::string SnapshotFolder() const;
    // The text of a test's result, in the settings' message box; nothing for an empty text.
    static void ShowResult(const std::string& text);

    // A hub test of `alert` (mail, upload) for the edited camera, off the UI thread: `button` stays
    // disabled until the result comes back and is shown. One test at a time.
    using HubTest = std::function<void(const CAlertType&, int, const std::string&, CamHubAccess::TestDone)>;
    void RunTest(CSkinImageHandButton* button, const HubTest& test, const CAlertType& alert);

    // An "Image"/"Video" choice whose clip length ("Duration" N "Second") shows for video only;
    // choosing video offers 10 seconds. The length reports its edits, the choice reports itself.
    struct MediaChoice {
        QComboBox* kind = nullptr;
        QComboBox* length = nullptr;
        QLabel* duration = nullptr;
        QLabel* second = nullptr;
        void ShowLength(bool video) const;
    };
    // The choice at (x, y), its length trio 88, 150 and 208 pixels to the right.
    MediaChoice MakeMediaChoice(int kindId, int lengthId, int durationId, int secondId, int x, int y);

    // Clip lengths are picked by their number; a value not listed selects nothing and is kept.
    static void SelectNumber(QComboBox* box, int value);
    static void SaveNumber(const QComboBox* box, int32_t& field);
    static void SelectPosition(QComboBox* box, int value);
    static void SavePosition(const QComboBox* box, int32_t& field);
};
