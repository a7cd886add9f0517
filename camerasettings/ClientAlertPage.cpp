/*
 * Builds a fixed page on top of the shared alert page: a wrapped note and a Test button, with the
 * control plates applied last.
 */
#include "camerasettings/ClientAlertPage.h"

#include <QLabel>

#include "dialogkit/ControlPlates.h"
#include "ui/toolkit/SkinImageHandButton.h"

CClientAlertPage::CClientAlertPage(const CamPageContext& context, QWidget* parent)
    : CAlertPage(kTemplateId, context, parent) {
    auto* note = Label("Sends an alert message to the connected remote client.", {20, 20, 360, 24});
    note->setWordWrap(true);
    Button(kTest, "Test", 287, 53);
    UseControlPlates(this, kPlate);
}
