// The transfers of message media through the program's upload and download services: what the
// program's MessageManagerServices answers for UploadMessageFile and DownloadFile. GUI thread.
#pragma once

#include "client/logic/Message/TransferRecords.h"

#include <QtCore/QString>

class CMessage;

// Uploads `path` (operation 2) with a context of `contextKind` holding `message`: 0 started, -1
// refused (the message stays the caller's).
int UploadMessageMedia(const QString& path, int contextKind, CMessage* message, const QString& transferId,
                       int number);
// Starts a download: 0 started, -1 refused (the context's data stays the caller's).
int DownloadMessageMedia(qint32 type, const QString& url, const QString& localPath,
                         const TransferContext& context, const QString& transferId, qint32 number);
