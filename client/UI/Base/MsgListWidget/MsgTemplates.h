// The HTML templates of the message view under "../Resources/Template/" (relative to the program
// folder, which start-up makes the working folder): reading one, and filling the voice message.
#pragma once

#include <QtCore/QString>

// The template's text, read as UTF-8. When no file exists at path, the program file's path, "/"
// and path is tried instead (with the "../" of the template paths: the Resources folder inside
// the program's folder). A file that cannot be opened gives an empty text.
QString readTemplateFile(const QString& path);

// The voice message element: the template filled with the clip's widths, ids and times.
struct VoiceTemplateArgs
{
    explicit VoiceTemplateArgs(const QString& path) : templatePath(path) {}

    // total: whole seconds as decimal text; n: the number of the voice anchor. With showPlayTime
    // the played time shows ("0s" at first); historyLayout lifts the time box for history entries.
    // "@audio_Href@" is left for the caller.
    QString FillVoiceTemplate(const QString& total, const QString& messageId, int n, bool showPlayTime,
                              bool historyLayout) const;

    QString templatePath;
    int kind = 2;
    QString text;

private:
    static void fillVoiceWidths(QString& html, const QString& total, bool showPlayTime);
};

extern const char kVoiceTemplatePath[];
