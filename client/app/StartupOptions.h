// Steps of the start-up body that read outside input: the command line and the style sheets.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

// True when the first argument after the program path is exactly "1" (automatic login off); any
// other text, and any further argument, is ignored.
bool SuppressesAutoLogin(int argc, char** argv);

// The style sheet joined from `paths` in their order: each file that opens is read whole through
// the GBK codec, the texts are joined with "\n"; files that cannot be opened are skipped. Empty
// when none opens (the application then keeps Qt's default style).
QString JoinStyleSheets(const QStringList& paths);

// Installs Qt's own translations of the program's language (Chinese), so that Qt's dialogs and
// buttons (the file dialog, "OK" and "Cancel") speak it; nothing when the system lacks them
// (Debian's qttranslations5-l10n). True when they were installed. The translators stay installed
// as long as the application object, which owns them.
bool InstallQtTranslations();

// Gives the application font the size that the windows' fixed sizes are laid out for: 9 points at
// 96 dots per inch, 12 pixels, the dialog font of the system the program was first made for; the
// family stays the platform's. Without it a platform with a larger default (12 points offscreen,
// 9 points at 100 dots per inch under X, a desktop's own choice) cuts the texts of fixed-size
// labels and buttons.
void InstallApplicationFont();
