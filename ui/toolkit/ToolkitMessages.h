#pragma once
#include <cstdint>

// What the toolkit's controls tell their owner, and the private window message each stands for.
// The controls are plain Qt widgets and know no message dispatch: an owner connects to the signals
// below on the UI thread and, where it keeps a message table, turns each into the message named here.
//
//   signal                                 message                  wParam, lParam  delivery
//   CSkinButtonBase::Hovered(controlId)    UWM_BUTTON_HOVER 0x464   0, 0            queued, after a paint
//   that
//                                                                                   drew the hover look
//   CSkinButtonBase::Left(controlId)       UWM_BUTTON_LEAVE 0x465   0, 0            queued, the mouse left
//   CSkinButtonBase::Command(controlId)    the button's click       (command id = the control id), direct,
//                                                                   after the click (a toggle: once it
//                                                                   flipped)
//   CSkinMenu::Command(commandId)          the item's command       direct, once the menu has closed
//   CIntMsgEdit::DigitEdited()             UWM_DIGIT_EDITED 0x868   0, 0            direct, after an accepted
//                                                                                   digit or backspace
//
// The programs' message tables take these three numbers from here.
enum ToolkitMessage : uint32_t {
    UWM_BUTTON_HOVER = 0x464,
    UWM_BUTTON_LEAVE = 0x465,
    UWM_DIGIT_EDITED = 0x868,
};
