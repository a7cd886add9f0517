#pragma once
#include <QImage>
#include <string>

#include "resources/tools/SkinTable.h"

// Renders one skin picture of the table. The look decides the plate (a button state, a window skin, a
// countdown indicator), the glyph what stands on it. One palette for all: a calm dark slate with a soft
// blue accent, each service in its own colour (record red, alert amber, monitoring green).
// Returns a null image and says why in `error` for an unknown look or glyph.
QImage PaintSkin(const SkinEntry& entry, std::string& error);

// The pixel size a button's label is drawn in; 0 for a picture without a label or one whose label
// does not fit.
int LabelPixelSize(const SkinEntry& entry);
