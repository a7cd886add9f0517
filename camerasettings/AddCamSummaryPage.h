/*
 * Declares a display-only page: the caller words all the texts and hands them over together, and
 * the page offers no getters.
 */
#pragma once
#include <string>

#include "camerasettings/AddCamPage.h"

class QLineEdit;
class QPlainTextEdit;

// Step 5 of the add-camera wizard: what Finish will add. UI thread.
class CAddCamSummaryPage : public CAddCamPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1007;
    static constexpr int kTitle = 2260;
    static constexpr int kDevice = 2247, kName = 2248, kSettings = 2249, kViewType = 2250;

    explicit CAddCamSummaryPage(QWidget* parent);

    // Only replaces the texts; unlike QWidget::show, it does not make the page visible.
    void Show(const std::string& device, const std::string& name, const std::string& viewType,
              const std::string& settings);

private:
    QLineEdit* m_device = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_viewType = nullptr;
    QPlainTextEdit* m_settings = nullptr;
};
