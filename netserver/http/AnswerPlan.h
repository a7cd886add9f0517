#pragma once
#include <string>

// The route stage's result: which kind of answer a request gets and what it carries;
// http::SendAnswer has one handler per kind.
struct AnswerPlan {
    enum class Kind {
        Close,     // nothing is sent; the connection is closed
        NotFound,  // the 404 answer
        RawText,   // `text` alone, without status line or header
        Welcome,   // the "/custom" page
        File,      // 200 header, Last-Modified and the file's bytes
        RawFile,   // the file's bytes alone
    };
    Kind kind = Kind::Close;
    std::string text;                // RawText
    std::string fileName;            // File, RawFile: as the request names it in the home folder
    bool authorized = true;          // File: the login-page substitutions of OpenWebFile when false
    Kind whenMissing = Kind::Close;  // File, RawFile: Close or NotFound when no file opens
    bool scramble = false;           // XOR every step with the security key
    bool newSession = false;         // a successful login: the header sets a session cookie

    static AnswerPlan Simple(Kind kind, std::string text = {}) {
        AnswerPlan p;
        p.kind = kind;
        p.text = std::move(text);
        return p;
    }
};
