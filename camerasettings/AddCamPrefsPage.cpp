/*
 * Builds a page with a two-way choice and reports it through two queries that read the radio
 * buttons directly, with no state of its own.
 */
#include "camerasettings/AddCamPrefsPage.h"

#include <QGroupBox>
#include <QRadioButton>

#include "ui/toolkit/ControlId.h"

CAddCamPrefsPage::CAddCamPrefsPage(QWidget* parent) : CAddCamPage(kTemplateId, parent) {
    AddTitle(kTitle, "Step 4: Set the preferences for the new camera:");
    auto* group = new QGroupBox(this);
    group->hide();
    // The radios are children of the page itself, and Qt makes radios with the same parent
    // exclusive, so checking one clears the others.
    m_defaults = new QRadioButton("No, just use the default settings", this);
    SetControlId(m_defaults, kDefaults);
    m_defaults->setGeometry(30, 70, 420, 24);
    m_defaults->setChecked(true);
    m_customize = new QRadioButton("Yes, I want to customize the settings at this time.", this);
    SetControlId(m_customize, kCustomize);
    m_customize->setGeometry(30, 104, 420, 24);
    auto* solution = new QRadioButton("Run the solution wizard to set", this);
    SetControlId(solution, kSolutionWizard);
    solution->setGeometry(30, 138, 420, 24);
    // Created with its control id but hidden, so the user can choose only between the other two.
    solution->hide();
    UsePageColours();
}

bool CAddCamPrefsPage::UseDefaults() const {
    return m_defaults->isChecked();
}

bool CAddCamPrefsPage::Customize() const {
    return m_customize->isChecked();
}
