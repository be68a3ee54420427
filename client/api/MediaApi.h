// The main program's side of the record/play component avdeck: one function per media command.
// Each builds the command's "media" document, runs the command synchronously through the component
// host and answers 0 or a failure. The device queries and the commands that carry a "ret" check read
// the component's answer, the starts of recordings and playbacks its refusals; the others pass the
// host's result through. Paths cross as UTF-8; every
// other value is an ASCII decimal or a literal. Progress and ends come back later as avdeck's
// notifications (MediaReports.h).
//
// Only the media manager calls these, on the GUI thread.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

extern "C" {

// Command 1: the capture and playback devices. Both counts become -1, then come from the answer's
// "count" attributes; names are appended to the lists. -1 when the answer has no root "media", no
// "ret" "0" or no "device-list"; a missing "input" or "output" leaves its count at -1.
int AudioCapsGet(int* inputCount, int* outputCount, QStringList* inputNames, QStringList* outputNames);
// Command 2: the capture devices, read as command 1's input part.
int VideoCapsGet(int* count, QStringList* names);
// Command 3: the capture device's own settings dialog; 0 when "ret" is "0", else -1.
int VideoSystemSetting();
// Command 6: a video preview into the window at the offsets, always 320 x 240; 0 when "ret" is "0".
int VideoPreviewStart(int hwnd, int offsetX, int offsetY, int width, int height);
// Command 7: 0 when the host ran the command, else -1.
int VideoPreviewStop();
// Commands 8 and 9: 0 when "ret" is "0", else -1 (avdeck has no audio preview, so never 0 there).
int AudioPreviewStart();
int AudioPreviewStop();
// Command 11: an AMR voice recording into the file; the host's result, or when the host ran it the
// code of a "ret" other than "0" (-1 when it is no number), so a refused start is never taken for
// a recording.
int AudioRecordStart(const QString& path);
// Command 11: an H.264/AAC video recording with a live picture in the window (320 x 240 whatever
// the size given; `unused` is not sent); the result as for the voice recording.
int VideoRecordStart(int hwnd, int offsetX, int offsetY, int width, int height, int unused,
                     const QString& path);
// Command 12; the host's result.
int MediaRecordStop();
// Command 16: plays the file, into the window when the handle is above 0, else sound only at
// volume 100; the result as for the voice recording.
int MediaPlayStart(const QString& path, int hwnd, int offsetX, int offsetY, int width, int height);
// Commands 17, 18 and 19, without documents; the host's result.
int MediaPlayPause();
int MediaPlayRestore();
int MediaPlayStop();
// Command 26: a still picture of the camera into the file; the host's result.
int VideoSnapShootStart(const QString& path);

}  // extern "C"
