#pragma once
#include "netserver/http/AnswerPlan.h"
#include "netserver/http/HttpAuthorizer.h"
#include "netserver/http/HttpRequest.h"
#include "netserver/http/WebServerSettings.h"

// The route stage: the answer an authorised request gets (a refusal passes through unchanged).
AnswerPlan Route(const HttpRequest& request, const WebServerSettings& settings, const Authorization& auth);

// The remote viewer's camera list: "no=N", then "?k=cameraK.jpg" for k = 1..N, where N counts the
// available cameras but at most the published ones (and 16).
std::string CameraListText(const WebServerSettings& settings);
