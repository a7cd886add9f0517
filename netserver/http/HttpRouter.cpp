/*
 * Chooses the answer for a request that Authorize has already seen. A refusal is returned as it
 * is; otherwise the kind selects a fixed answer, the camera list or a plan naming a file. Route
 * trusts the Authorization it is given and checks no session itself, so the two must belong to the
 * same request.
 */
#include "netserver/http/HttpRouter.h"

#include <algorithm>

namespace {
using Kind = AnswerPlan::Kind;

std::string PictureName(int camera) {
    return "camera" + std::to_string(camera) + ".jpg";
}

AnswerPlan FilePlan(Kind kind, std::string name, bool authorized, Kind whenMissing) {
    AnswerPlan p;
    p.kind = kind;
    p.fileName = std::move(name);
    p.authorized = authorized;
    p.whenMissing = whenMissing;
    return p;
}
}  // namespace

std::string CameraListText(const WebServerSettings& s) {
    // The clamp keeps a negative setting from giving a negative count. With 5 available and 3
    // monitored, n is 3 and the text is "no=3?1=camera1.jpg?2=camera2.jpg?3=camera3.jpg".
    int n = std::clamp(std::min(s.availableCameras, s.monitoredCameras), 0, 16);
    std::string text = "no=" + std::to_string(n);
    for (int k = 1; k <= n; ++k) text += "?" + std::to_string(k) + "=" + PictureName(k);
    return text;
}

AnswerPlan Route(const HttpRequest& r, const WebServerSettings& s, const Authorization& auth) {
    if (auth.refusal) return *auth.refusal;
    // GET requests see the login pages in place of "default.htm" while authorisation is on.
    const bool authorized = !s.authorization;
    switch (r.kind) {
        case RequestKind::Custom:
            return AnswerPlan::Simple(Kind::Welcome);
        case RequestKind::CameraList:
            return AnswerPlan::Simple(Kind::RawText, CameraListText(s));
        case RequestKind::ClientPicture: {
            if (r.camera == 0) return AnswerPlan::Simple(Kind::Close);
            AnswerPlan p = FilePlan(Kind::File, PictureName(r.camera), authorized, Kind::Close);
            // Scrambling needs authorisation on, a key and a camera from 2 upwards; camera 1 is
            // left as it is.
            p.scramble = s.authorization && s.hasKey && r.camera >= 2;
            return p;
        }
        case RequestKind::OtherQuery:
            if (r.camera == 0) return AnswerPlan::Simple(Kind::Close);
            return FilePlan(Kind::File, PictureName(r.camera), authorized, Kind::Close);
        case RequestKind::Page:
            return FilePlan(Kind::File, r.path, authorized, Kind::NotFound);
        case RequestKind::RawPicture:
            // Marked authorised outright, because Authorize has refused this kind when a needed
            // session was missing.
            return FilePlan(Kind::RawFile, PictureName(r.camera), true, Kind::NotFound);
        case RequestKind::Login: {
            // Asked first, as an unjudged login also has loginAccepted false and would otherwise
            // be told to log in again.
            if (auth.unjudged) return FilePlan(Kind::File, "auth_busy.htm", false, Kind::Close);
            if (!auth.loginAccepted) return FilePlan(Kind::File, "auth_again.htm", false, Kind::Close);
            // A page plan is otherwise authorised only while authorisation is off; an accepted
            // login gets it here together with the request for a new session.
            AnswerPlan p = FilePlan(Kind::File, "default.htm", true, Kind::NotFound);
            p.newSession = true;
            return p;
        }
        case RequestKind::NotFound:
            return AnswerPlan::Simple(Kind::NotFound);
        case RequestKind::Unsupported:
            break;
    }
    return AnswerPlan::Simple(Kind::Close);
}
