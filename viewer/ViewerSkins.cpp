#include "viewer/ViewerSkins.h"

#include <QtCore/qglobal.h>

#include "platform/app/StringTable.h"
#include "ui/toolkit/ResourceRegistry.h"
#include "viewer/ViewerTitle.h"

// The kelview_resources library registers its files here; the call must stand outside any namespace.
static void InitViewerSkinResources() {
    Q_INIT_RESOURCE(kelview_skins);
}

namespace kelview {

void UseViewerSkins() {
    static const bool done = [] {
        InitViewerSkinResources();
        CResourceRegistry::Instance().SetOverlayPrefix(":/kelview/");
        // The menus' side band shows the viewer's own title.
        CResourceRegistry::Instance().SetOwnString(IDS_PRODUCT_TITLE, kViewerTitle);
        return true;
    }();
    (void)done;
}

}  // namespace kelview
