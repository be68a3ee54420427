// The file dialogs of the client by kind: 0 save ("选择路径"), 1 open several files ("选择文件"),
// 2 open a picture ("选择图片"), 3 open a sound of the program's audio folder ("选择音频").
#pragma once

#include <QtCore/QStringList>

// The chosen paths with "/" separators; empty when the user cancels or the kind has no dialog.
// proposedName is the file name a save dialog (kind 0) starts with.
QStringList ShowFileDialog(unsigned int kind, const QString& proposedName = QString());
