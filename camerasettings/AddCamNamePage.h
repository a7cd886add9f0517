#pragma once
#include <string>

#include "camerasettings/AddCamPage.h"

class QLineEdit;

// Step 3 of the add-camera wizard: the new camera's name. UI thread.
class CAddCamNamePage : public CAddCamPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1005;
    static constexpr int kTitle = 2258;
    static constexpr int kNameEdit = 2191;
    static constexpr int kMaxNameLength = 255;

    explicit CAddCamNamePage(QWidget* parent);

    // The box's text, at most kMaxNameLength characters.
    std::string Name() const;
    void SetName(const std::string& name);

private:
    QLineEdit* m_name = nullptr;
};
