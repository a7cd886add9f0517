#pragma once
#include <functional>

// Turns SIGTERM and SIGINT into a call of `onSignal` on the thread that runs the Qt event loop,
// so a signal ends the program through its ordinary exit path. Call once, after the
// QCoreApplication exists, from its thread.
void InstallExitSignals(std::function<void()> onSignal);
