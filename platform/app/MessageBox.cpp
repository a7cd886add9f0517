/*
 * Settles each box by the first rule that applies: the environment's answer, the exit flag, the
 * installed presenter, or a printed line with a default answer. Boxes a presenter is showing are
 * listed by title and text, so that the exit call can report them and have the installed closer
 * end them. The hooks and that list share one mutex, while the exit flag is atomic and read
 * without it. A presenter has to be set before the first box, or that box is only printed.
 */
#include "platform/app/MessageBox.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {
// Held only to copy or change the state below, not while a hook runs: a presenter may open another
// box, and locking this non-recursive mutex twice on one thread is undefined.
std::mutex g_presenterMutex;
MessageBoxPresenter g_presenter;
NoticePresenter g_noticePresenter;
std::function<void()> g_closer;
std::atomic<bool> g_closedForExit{false};
// "title: text" of each box the presenter shows right now, the innermost last.
std::vector<std::string> g_standing;

// Used only where no presenter is installed. It differs from AnswerWithoutButton: a YesNo box
// gives Yes here but No there.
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
        // Matching is exact, and any other text counts as Ok. A YesNoCancel box does not offer Ok,
        // so "ok" ends as Cancel there.
        const MsgAnswer wanted = a == "yes"      ? MsgAnswer::Yes
                                 : a == "no"     ? MsgAnswer::No
                                 : a == "cancel" ? MsgAnswer::Cancel
                                                 : MsgAnswer::Ok;
        // A person can only press a button the box has.
        return OffersAnswer(buttons, wanted) ? wanted : AnswerWithoutButton(buttons);
    }
    if (g_closedForExit) {
        Print(title, text, icon, buttons);
        return AnswerWithoutButton(buttons);
    }
    MessageBoxPresenter presenter;
    {
        std::lock_guard lock(g_presenterMutex);
        presenter = g_presenter;
        if (presenter) g_standing.push_back(title + ": " + text);
    }
    if (!presenter) {
        Print(title, text, icon, buttons);
        return DefaultAnswer(buttons);
    }
    const MsgAnswer answer = presenter(title, text, icon, buttons);
    {
        std::lock_guard lock(g_presenterMutex);
        g_standing.pop_back();  // boxes close innermost first: each waits for the ones above it
    }
    // The flag may have been set while the presenter ran. A YesNo box ended by the closer can come
    // back as Cancel, which it does not offer; this turns it into No.
    return g_closedForExit ? AnswerWithoutButton(buttons) : answer;
}

std::vector<std::string> CloseMessageBoxesForExit() {
    // Set before the closer runs, so boxes it ends see the flag on return, and a box their callers
    // open next is answered without a presenter.
    g_closedForExit = true;
    std::vector<std::string> lines;
    std::function<void()> closer;
    {
        std::lock_guard lock(g_presenterMutex);
        for (const std::string& box : g_standing)
            lines.push_back("A message box held the exit: \"" + box + "\"; it is closed without an answer.");
        closer = g_closer;
    }
    // Called on a copy after the lock is released, and skipped when no box stands. Notices shown
    // by the notice presenter are not listed, so they do not count.
    if (closer && !lines.empty()) closer();
    return lines;
}

void SetMessageBoxCloser(std::function<void()> closer) {
    std::lock_guard lock(g_presenterMutex);
    g_closer = std::move(closer);
}

void SetNoticePresenter(NoticePresenter presenter) {
    std::lock_guard lock(g_presenterMutex);
    g_noticePresenter = std::move(presenter);
}

void ShowNotice(const std::string& title, const std::string& text, MsgIcon icon,
                std::function<void()> closed) {
    NoticePresenter presenter;
    // With the variable set the presenter stays empty, so the notice falls through to MessageBox,
    // which prints it.
    if (!std::getenv("KELVANE_AUTO_ANSWER")) {
        std::lock_guard lock(g_presenterMutex);
        presenter = g_noticePresenter;
    }
    if (presenter) return presenter(title, text, icon, std::move(closed));
    MessageBox(title, text, icon, MsgButtons::Ok);
    if (closed) closed();
}
