#include "platform/app/MessageBox.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {
std::mutex g_presenterMutex;
MessageBoxPresenter g_presenter;

MsgAnswer DefaultAnswer(MsgButtons buttons) {
    return (buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel) ? MsgAnswer::Yes
                                                                               : MsgAnswer::Ok;
}
}  // namespace

void SetMessageBoxPresenter(MessageBoxPresenter presenter) {
    std::lock_guard lock(g_presenterMutex);
    g_presenter = std::move(presenter);
}

MsgAnswer MessageBox(const std::string& title, const std::string& text, MsgIcon icon,
                     MsgButtons buttons) {
    if (const char* auto_answer = std::getenv("KELVANE_AUTO_ANSWER")) {
        std::fprintf(stderr, "messagebox: %s: %s\n", title.c_str(), text.c_str());
        std::fflush(stderr);
        std::string a = auto_answer;
        if (a == "yes") return MsgAnswer::Yes;
        if (a == "no") return MsgAnswer::No;
        if (a == "cancel") return MsgAnswer::Cancel;
        return MsgAnswer::Ok;
    }
    MessageBoxPresenter presenter;
    {
        std::lock_guard lock(g_presenterMutex);
        presenter = g_presenter;
    }
    if (presenter) return presenter(title, text, icon, buttons);
    std::fprintf(stderr, "messagebox: %s: %s\n", title.c_str(), text.c_str());
    return DefaultAnswer(buttons);
}
