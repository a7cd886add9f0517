/*
 * Turns the view class of a layout row into a new widget under the given parent, or null for a
 * value outside the three cases.
 */
#include "ui/views/ViewFactory.h"

#include "ui/views/GUITab34VH.h"
#include "ui/views/GUITabMult.h"
#include "ui/views/GUITabST.h"

CViewBase* CreateView(const HubLink& hub, const LayoutRow& layout, QWidget* parent) {
    switch (layout.viewClass) {
        case ViewClass::Single:
            return new CGUITabST(hub, layout, parent);
        case ViewClass::Split:
            return new CGUITab34VH(hub, layout, parent);
        case ViewClass::Multi:
            return new CGUITabMult(hub, layout, parent);
    }
    return nullptr;
}
