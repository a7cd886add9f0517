#include "platform/app/MessageBox.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {
std::mutex g_presenterMutex;
MessageBoxPresenter g_presenter;
NoticePresenter g_noticePresenter;

MsgAnswer DefaultAnswer(MsgButtons buttons) {
    return (buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel) ? MsgAnswer::Yes
                                                                                : MsgAnswer::Ok;
}

const char* IconName(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Warning:
            return "warning";
        case MsgIcon::Error:
            return "error";
        case MsgIcon::Question:
            return "question";
        default:
            return "information";
    }
}

const char* ButtonNames(MsgButtons buttons) {
    switch (buttons) {
        case MsgButtons::OkCancel:
            return "ok cancel";
        case MsgButtons::YesNo:
            return "yes no";
        case MsgButtons::YesNoCancel:
            return "yes no cancel";
        default:
            return "ok";
    }
}

void Print(const std::string& title, const std::string& text, MsgIcon icon, MsgButtons buttons) {
    std::fprintf(stderr, "messagebox: %s %s: %s\n", MessageBoxKind(icon, buttons).c_str(), title.c_str(),
                 text.c_str());
    std::fflush(stderr);
}
}  // namespace

std::string MessageBoxKind(MsgIcon icon, MsgButtons buttons) {
    return std::string("[") + IconName(icon) + ": " + ButtonNames(buttons) + "]";
}

bool OffersAnswer(MsgButtons buttons, MsgAnswer answer) {
    switch (buttons) {
        case MsgButtons::Ok:
            return answer == MsgAnswer::Ok;
        case MsgButtons::OkCancel:
            return answer == MsgAnswer::Ok || answer == MsgAnswer::Cancel;
        case MsgButtons::YesNo:
            return answer == MsgAnswer::Yes || answer == MsgAnswer::No;
        case MsgButtons::YesNoCancel:
            return answer != MsgAnswer::Ok;
    }
    return false;
}

MsgAnswer AnswerWithoutButton(MsgButtons buttons) {
    switch (buttons) {
        case MsgButtons::Ok:
            return MsgAnswer::Ok;
        case MsgButtons::YesNo:
            return MsgAnswer::No;
        default:
            return MsgAnswer::Cancel;
    }
}

void SetMessageBoxPresenter(MessageBoxPresenter presenter) {
    std::lock_guard lock(g_presenterMutex);
    g_presenter = std::move(presenter);
}

MsgAnswer MessageBox(const std::string& title, const std::string& text, MsgIcon icon, MsgButtons buttons) {
    if (const char* auto_answer = std::getenv("KELVANE_AUTO_ANSWER")) {
        Print(title, text, icon, buttons);
        const std::string a = auto_answer;
        const MsgAnswer wanted = a == "yes"      ? MsgAnswer::Yes
                                 : a == "no"     ? MsgAnswer::No
                                 : a == "cancel" ? MsgAnswer::Cancel
                                                 : MsgAnswer::Ok;
        // A person can only press a button the box has.
        return OffersAnswer(buttons, wanted) ? wanted : AnswerWithoutButton(buttons);
    }
    MessageBoxPresenter presenter;
    {
        std::lock_guard lock(g_presenterMutex);
        presenter = g_presenter;
    }
    if (presenter) return presenter(title, text, icon, buttons);
    Print(title, text, icon, buttons);
    return DefaultAnswer(buttons);
}

void SetNoticePresenter(NoticePresenter presenter) {
    std::lock_guard lock(g_presenterMutex);
    g_noticePresenter = std::move(presenter);
}

void ShowNotice(const std::string& title, const std::string& text, MsgIcon icon,
                std::function<void()> closed) {
    NoticePresenter presenter;
    if (!std::getenv("KELVANE_AUTO_ANSWER")) {
        std::lock_guard lock(g_presenterMutex);
        presenter = g_noticePresenter;
    }
    if (presenter) return presenter(title, text, icon, std::move(closed));
    MessageBox(title, text, icon, MsgButtons::Ok);
    if (closed) closed();
}
