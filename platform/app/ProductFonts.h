#pragma once
#include <QFont>
#include <QString>

// The faces both programs carry in their binaries, so that whatever fonts a machine has (or none)
// every text keeps its size: a sans-serif family with Arial's metrics and a serif one with Times
// New Roman's.
//
// Registers the carried faces, makes them the application's font and makes every face a window, a
// skin or a setting names resolve to them. Call once on the UI thread after the QGuiApplication is
// made and before any text is measured; later calls do nothing. Returns false, with a line on
// standard error, when a face cannot be loaded (the machine's fonts then draw).
bool InstallProductFonts();

// A font of the carried family that draws `face`, a face name as windows and settings give it
// ("Arial", "Times New Roman", "MS Sans Serif", or one never heard of): serif faces get the serif
// family, every other face the sans-serif one. `pointSize` as QFont's; unset (-1) keeps the
// default. Hinted alike on every machine, so a text measures as it draws whatever the machine's
// font configuration says. Any thread.
QFont ProductFont(const QString& face, int pointSize = -1);
