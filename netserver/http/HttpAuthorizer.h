#pragma once
#include <optional>

#include "netserver/http/AnswerPlan.h"
#include "netserver/http/HttpRequest.h"
#include "netserver/http/WebServerSettings.h"

// The authorise stage: tool permissions, query credentials, browser sessions and the login form.
struct Authorization {
    std::optional<AnswerPlan> refusal;  // set: the request is answered with this and nothing else
    bool loginAccepted = false;         // a login form whose user name and password match
    bool credentialsWrong = false;      // a user name and password were given and did not match
    bool credentialsRight = false;      // a user name and password were given and matched
    bool unjudged = false;              // they were given but not compared: the answer asks to try later
};

// The raw answer to a camera-list or picture query whose credentials were not compared: the
// viewer shows a text holding "Error:" and keeps its list, as for any other refusal.
extern const char* const kTryLaterText;

// Whether the request offers a user name and password to be judged: a login form, or a
// camera-list or viewer-picture query carrying them while authorisation is on.
bool OffersCredentials(const HttpRequest& request, const WebServerSettings& settings);

// `sessionValid`: the request carries a session cookie the server issued. `judge` false: offered
// credentials are not compared, and the request is told to try again later, never that they are wrong.
Authorization Authorize(const HttpRequest& request, const WebServerSettings& settings, bool sessionValid,
                        bool judge = true);
