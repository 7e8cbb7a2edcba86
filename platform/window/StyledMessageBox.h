#pragma once

class QString;
class QWidget;

// Shows a message box in the classic style numbering, modal for the whole program, and returns
// the answer: 0 OK, 1 Cancel, 2 Abort, 3 Retry, 4 Ignore, 5 Yes, 6 No.
// The low four bits of the style choose the buttons (0 OK, 1 OK/Cancel, 2 Abort/Retry/Ignore,
// 3 Yes/No/Cancel, 4 Yes/No, 5 Retry/Cancel), 16/32/48/64 the icon (error, question, warning,
// information), 256/512 make the second/third button the default one. Esc and the close button
// answer Cancel where there is one, OK in a box whose only button is OK, and do nothing otherwise.
int ShowStyledMessageBox(const QString& text, int style, const QString& caption, QWidget* owner);
