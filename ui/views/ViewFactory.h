#pragma once
#include "engine/layout/LayoutTable.h"
#include "ui/views/ViewBase.h"

// Makes the view of a layout as a child of `parent`; the caller owns it.
CViewBase* CreateView(const HubLink& hub, const LayoutRow& layout, QWidget* parent);
