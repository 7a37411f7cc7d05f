#pragma once

// Qt's own texts in Chinese, whatever the system's language: the buttons of the message boxes
// (OK, the repeat question's four), the file dialogs and the line edits' menus. The program
// speaks only Chinese, and its users read no English.
//
// The translation is qtbase_zh_CN.qm, looked for beside the program first (the Windows zip
// carries it there), then in Qt's own translations folder (on Debian, from the package
// qttranslations5-l10n). Without it the buttons stay English and the console says so.
// Call once, after the application object exists.
void install_chinese_qt_texts();
