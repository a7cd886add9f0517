#pragma once
#include <functional>
#include <string>
#include <vector>

// Every message box of both programs goes through MessageBox(). With KELVANE_AUTO_ANSWER set
// (ok, yes, no, cancel) it prints "messagebox: [<icon>: <buttons>] <title>: <text>" to stderr,
// e.g. "messagebox: [question: yes no] kelvane: Would you exit ...", and answers without a window,
// so tests can drive the real program and check what a person could press. An answer the box does
// not offer is never returned: the box answers as if closed (see AnswerWithoutButton). Otherwise the
// installed presenter shows it (the widget layer installs one); with none installed the text goes
// to stderr and the box answers its default button.
enum class MsgIcon { Information, Warning, Error, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No };

MsgAnswer MessageBox(const std::string& title, const std::string& text, MsgIcon icon = MsgIcon::Information,
                     MsgButtons buttons = MsgButtons::Ok);

// "[<icon>: <buttons>]" as the stand-in prints it: icon one of information, warning, error,
// question; buttons the box's buttons in order, e.g. "ok cancel".
std::string MessageBoxKind(MsgIcon icon, MsgButtons buttons);
// Whether a box with `buttons` has a button giving `answer`.
bool OffersAnswer(MsgButtons buttons, MsgAnswer answer);
// What a box with `buttons` answers when closed without a button: Cancel where it has one, No for
// yes/no, Ok for a lone OK.
MsgAnswer AnswerWithoutButton(MsgButtons buttons);

// For an exit asked for by a signal, when nobody may be there to answer: closes every box standing
// now, each answering as if closed without a button, and from now on answers every box at once that
// way, printed as with no presenter. A line for the log per box closed, naming it. UI thread.
std::vector<std::string> CloseMessageBoxesForExit();

using MessageBoxPresenter =
    std::function<MsgAnswer(const std::string&, const std::string&, MsgIcon, MsgButtons)>;
// Called once by a program with windows, on the UI thread, before any box is shown.
void SetMessageBoxPresenter(MessageBoxPresenter presenter);

// A notice with one OK button that does not hold its caller: the presenter shows it beside the
// program's windows, which go on taking clicks, and `closed` runs on the UI thread once it is gone.
// With KELVANE_AUTO_ANSWER, or with no presenter, it is a MessageBox() with OK (printed, or shown by
// the message box presenter), then `closed` runs at once. UI thread.
void ShowNotice(const std::string& title, const std::string& text, MsgIcon icon,
                std::function<void()> closed);

// Closes every box the presenter shows now; each then answers as the presenter sees fit (MessageBox()
// answers as if it was closed). Called once by a program with windows, beside its presenter.
void SetMessageBoxCloser(std::function<void()> closer);

using NoticePresenter =
    std::function<void(const std::string&, const std::string&, MsgIcon, std::function<void()> closed)>;
// Called once by a program with windows, on the UI thread, before any notice is shown.
void SetNoticePresenter(NoticePresenter presenter);
