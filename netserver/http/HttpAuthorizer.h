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
};

// `sessionValid`: the request carries a session cookie the server issued.
Authorization Authorize(const HttpRequest& request, const WebServerSettings& settings, bool sessionValid);
