#pragma once
// Message boxes a test is to see rather than have answered for it.
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/app/MessageBox.h"

// From now on every box is kept in `boxes` as "title: text" and answered `answer`, shown to no one,
// in place of the automatic answer a fixture may have set; SetMessageBoxPresenter(nullptr) ends it.
inline void RecordMessageBoxes(std::vector<std::string>& boxes, MsgAnswer answer = MsgAnswer::Ok) {
    ::unsetenv("KELVANE_AUTO_ANSWER");
    SetMessageBoxPresenter(
        [&boxes, answer](const std::string& title, const std::string& text, MsgIcon, MsgButtons) {
            boxes.push_back(title + ": " + text);
            return answer;
        });
}
