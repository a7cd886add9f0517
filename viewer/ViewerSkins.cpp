#include "viewer/ViewerSkins.h"

#include <QtCore/qglobal.h>

#include "ui/toolkit/ResourceRegistry.h"

// The kelview_resources library registers its files here; the call must stand outside any namespace.
static void InitViewerSkinResources() {
    Q_INIT_RESOURCE(kelview_skins);
}

namespace kelview {

void UseViewerSkins() {
    static const bool done = [] {
        InitViewerSkinResources();
        CResourceRegistry::Instance().SetOverlayPrefix(":/kelview/");
        return true;
    }();
    (void)done;
}

}  // namespace kelview
