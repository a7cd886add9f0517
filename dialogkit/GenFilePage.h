#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/toolkit/AnchorDialog.h"
#include "ui/toolkit/JpegPicture.h"

class CGeneralData;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;

// The "file" page of the general settings: the video and snapshot folders with their name formats,
// and the free-space and age limits, each a check box that enables its typed-in number. UI thread.
class CGenFilePage : public CAnchorDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 417;
    static constexpr int kSkinId = 624;
    static constexpr const char* kFormats[3] = {"YYMMDD-HHMMSS", "Lookwright-YYMMDD-HHMMSS", "MMDD-HHMMSS"};

    // `changed` is called, synchronously, on a click of a limit check box, a pick in a limit list
    // and a click of a snapshot name format.
    CGenFilePage(std::function<void()> changed, QWidget* parent);

    // Gives empty name formats their first choice, in `general` itself.
    void StartFormats(CGeneralData& general);
    void Load(const CGeneralData& general);
    void Save(CGeneralData& general) const;

    void OnBrowseVideoFolder();
    void OnBrowseSnapshotFolder();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Limit {
        QCheckBox* check;
        QComboBox* combo;
        int32_t CGeneralData::*flag;
        int32_t CGeneralData::*value;
    };
    QLineEdit* AddFolder(int id, int browseId, int y);
    QButtonGroup* AddFormats(int firstId, int y, bool notify);
    void AddLimit(int checkId, const char* text, int comboId, const char* unit, const std::vector<int>& list,
                  int32_t CGeneralData::*flag, int32_t CGeneralData::*value, int y);
    void Browse(QLineEdit* box, const char* title);

    std::function<void()> m_changed;
    QLineEdit* m_videoFolder = nullptr;
    QLineEdit* m_snapFolder = nullptr;
    QButtonGroup* m_videoFormats = nullptr;
    QButtonGroup* m_snapFormats = nullptr;
    std::vector<Limit> m_limits;
    CJpegPicture m_skin;
};
