#pragma once

namespace kelview {

// Puts the viewer's own skin pictures before the shared ones. Every window of the viewer calls it
// before it loads a picture; calls after the first do nothing. UI thread.
void UseViewerSkins();

}  // namespace kelview
