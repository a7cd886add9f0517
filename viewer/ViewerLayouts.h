#pragma once
#include <QRect>
#include <string>

namespace kelview {

enum class ViewerViewKind { Single, Split, Multi };

// One of the viewer's 15 layouts.
struct ViewerLayout {
    int viewNumber;
    const char* key;
    int layoutId;  // the skin picture and the selector of the shape file
    int width, height;
    ViewerViewKind kind;
    QRect viewRect;  // the view's place in the window
    const char* shapeFile;
    bool needsLargeScreen;
    const char* cameras;  // the multi-camera view's pane count, "" for the others
};

// The layout of a view number; numbers outside 1..14 give "st".
const ViewerLayout& ViewerLayoutFor(int viewNumber);

}  // namespace kelview
