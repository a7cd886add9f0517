#pragma once
#include <string>

// The 15 layouts of the main window: what a view number selects.
enum class ViewClass { Single, Split, Multi };

struct LayoutRow {
    int viewNumber;   // 1..15, as commands and the settings carry it
    const char* key;  // stored as the hub's layout key
    int skinId;       // background picture, shape file selector
    int windowWidth, windowHeight;
    ViewClass viewClass;
    int viewWidth, viewHeight;       // size given to the view
    int viewX, viewY, viewW, viewH;  // where the view sits in the window
    const char* shapeFile;           // in the program folder
    bool needsLargeScreen;           // 1024 x 768 or more
    int fallbackViewNumber;          // taken on a smaller screen (0: none)
    int paneCount;                   // multi view panes (0 for the others)
};

// The row of a view number; any number outside 1..15 gives layout 1.
const LayoutRow& LayoutForViewNumber(int viewNumber);
// The row of a layout key; an unknown key gives layout 1.
const LayoutRow& LayoutForKey(const std::string& key);
// The shape file name of a skin id ("" for an unknown skin).
const char* ShapeFileForSkin(int skinId);

constexpr int kLayoutCount = 15;
constexpr int kSkinMulti1024 = 839;  // its region is the whole window rectangle
