/*
 * Decides, by request kind, whether a request may go on to Route. A result without a refusal lets
 * it through, while a refusal already holds the whole answer. Viewer queries are checked against
 * the credentials in their path, browser queries and raw pictures against the caller's session
 * verdict, and login forms against the posted fields. OffersCredentials tells a caller beforehand
 * whether Authorize would compare a user name and password, so its conditions must stay in step
 * with the branches below.
 */
#include "netserver/http/HttpAuthorizer.h"

const char* const kTryLaterText = "Error:Too many logins at the moment.Please try again later.";

namespace {
using Kind = AnswerPlan::Kind;

Authorization Refuse(Kind kind, std::string text = {}) {
    return {AnswerPlan::Simple(kind, std::move(text))};
}

std::optional<Authorization> CheckQueryCredentials(const HttpRequest& r, const WebServerSettings& s,
                                                   const char* missingText, bool judge) {
    // None means there is nothing to check: the callers turn it into a default Authorization,
    // which lets the query through with credentialsRight still false.
    if (!s.authorization) return std::nullopt;
    if (!r.hasCredentials) return Refuse(Kind::RawText, missingText);
    // This stands before the comparison so that a right and a wrong password get the same answer
    // while judging is put off.
    if (!judge) {
        Authorization a = Refuse(Kind::RawText, kTryLaterText);
        a.unjudged = true;
        return a;
    }
    if (r.user != s.user || r.password != s.password) {
        Authorization a =
            Refuse(Kind::RawText, "Error:Incorrect user name or password.Failed to pass authorization.");
        a.credentialsWrong = true;
        return a;
    }
    Authorization a;
    a.credentialsRight = true;
    return a;
}

bool IsLoginForm(const HttpRequest& r) {
    return http::FormValue(r.body, "type") == std::optional<std::string>("auth");
}
}  // namespace

bool OffersCredentials(const HttpRequest& r, const WebServerSettings& s) {
    switch (r.kind) {
        case RequestKind::CameraList:
        case RequestKind::ClientPicture:
            return s.allowClient && s.authorization && r.hasCredentials;
        case RequestKind::Login:
            // The authorization setting is not consulted here, because Authorize compares a login
            // form's fields even while it is off.
            return s.allowBrowser && IsLoginForm(r);
        default:
            return false;
    }
}

Authorization Authorize(const HttpRequest& r, const WebServerSettings& s, bool sessionValid, bool judge) {
    switch (r.kind) {
        case RequestKind::CameraList:
            if (!s.allowClient) return Refuse(Kind::RawText, "Error:only available for web browser request.");
            return CheckQueryCredentials(r, s, "Error:Require user name and password.", judge)
                .value_or(Authorization{});
        case RequestKind::ClientPicture:
            if (!s.allowClient) return Refuse(Kind::RawText, "only for web browser,not accept client");
            return CheckQueryCredentials(r, s, "Error:Require the user name and password.", judge)
                .value_or(Authorization{});
        case RequestKind::OtherQuery:
            if (!s.allowBrowser)
                return Refuse(Kind::RawText, "Error:only for remote client,not accept web browser request");
            if (s.authorization && !sessionValid) return Refuse(Kind::Close);
            return {};
        case RequestKind::RawPicture:
            if (!s.allowBrowser || (s.authorization && !sessionValid)) return Refuse(Kind::NotFound);
            return {};
        case RequestKind::Custom:
        case RequestKind::Page:
            if (!s.allowBrowser) return Refuse(Kind::NotFound);
            return {};
        case RequestKind::Login: {
            if (!s.allowBrowser) return Refuse(Kind::NotFound);
            auto type = http::FormValue(r.body, "type");
            if (!type) return Refuse(Kind::NotFound);
            if (*type != "auth") return Refuse(Kind::Close);
            Authorization a;
            if (!judge) {
                // Unlike an unjudged query, an unjudged login carries no refusal; Route sees the
                // flag and picks the busy page.
                a.unjudged = true;
                return a;
            }
            // A field missing from the form is compared as an empty string, so it counts as a
            // wrong login unless the setting is empty too.
            a.loginAccepted = http::FormValue(r.body, "user").value_or("") == s.user &&
                              http::FormValue(r.body, "pass").value_or("") == s.password;
            a.credentialsWrong = !a.loginAccepted;
            a.credentialsRight = a.loginAccepted;
            return a;
        }
        case RequestKind::NotFound:
            return {};
        case RequestKind::Unsupported:
            return Refuse(Kind::Close);
    }
    // Reached only for a value outside the enumerators; such a request is closed rather than let
    // through.
    return Refuse(Kind::Close);
}
