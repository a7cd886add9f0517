#pragma once
#include <string>

// The pages of the web server's home folder, copied from the templates installed with the program
// in its "sysdata" folder: one cameras page per number of published cameras and browser refresh
// way, and the login pages.

constexpr int kMaxWebPageCameras = 16;
constexpr int kWebRefreshWays = 6;

// "camera" + N + "-" + W + ".htm": the cameras page for N published cameras and refresh way W.
std::string WebPageTemplateName(int cameras, int refreshWay);

// Copies the cameras page for `cameras` published cameras (below 1 counts as 1, above 16 as 16)
// and `refreshWay` (outside 1..6: way 1) from `templateDir` into `homeDir` as "default.htm", then,
// with `authorization`, "auth_first.htm", "auth_again.htm" and "auth_busy.htm" (a login that could
// not be checked yet) under their own names. Each copy
// replaces its target through a temporary file renamed over it, so a client never reads half a
// page. False at the first copy that fails, with the reason in `error`; earlier copies stay.
bool CopyWebPages(const std::string& templateDir, const std::string& homeDir, int cameras, int refreshWay,
                  bool authorization, std::string* error = nullptr);
