#pragma once
#include <functional>
#include <string>

// Every message box of both programs goes through MessageBox(). With KELVANE_AUTO_ANSWER set
// (ok, yes, no, cancel) it prints "messagebox: <title>: <text>" to stderr and returns that answer
// without a window, so tests can drive the real program. Otherwise the installed presenter shows
// it (the widget layer installs one); with none installed the text goes to stderr and the box
// answers its default button.
enum class MsgIcon { Information, Warning, Error, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No };

MsgAnswer MessageBox(const std::string& title, const std::string& text,
                     MsgIcon icon = MsgIcon::Information, MsgButtons buttons = MsgButtons::Ok);

using MessageBoxPresenter =
    std::function<MsgAnswer(const std::string&, const std::string&, MsgIcon, MsgButtons)>;
// Called once by a program with windows, on the UI thread, before any box is shown.
void SetMessageBoxPresenter(MessageBoxPresenter presenter);
