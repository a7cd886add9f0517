#pragma once
#include "camerasettings/AddCamPage.h"

class QRadioButton;

// Step 4 of the add-camera wizard: keep the default settings or customise them. UI thread.
class CAddCamPrefsPage : public CAddCamPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1006;
    static constexpr int kTitle = 2259;
    static constexpr int kDefaults = 1103, kCustomize = 1104, kSolutionWizard = 1105;

    explicit CAddCamPrefsPage(QWidget* parent);

    bool UseDefaults() const;
    bool Customize() const;

private:
    QRadioButton* m_defaults = nullptr;
    QRadioButton* m_customize = nullptr;
};
