/*
 * Builds the HTML of a voice message by reading a template from disk and replacing its "@...@"
 * markers in memory. The template is read again on each fill, so a changed file takes effect at
 * the next message. A template that cannot be read gives an empty result, since the replacements
 * then find no marker.
 */
#include "client/UI/Base/MsgListWidget/MsgTemplates.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTextStream>

const char kVoiceTemplatePath[] = "../Resources/Template/voiceTemplate.html";

QString readTemplateFile(const QString& path)
{
    QString file = path;
    if (!QFile::exists(file)) {
        // The program file's path joined with the relative template path: its "../" leaves the
        // program file, so the folder named is the Resources folder inside the program folder.
        file = QDir::cleanPath(QCoreApplication::applicationFilePath() + QLatin1Char('/') + path);
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream stream(&f);
    // Set before the first read; otherwise Qt 5 would decode by the system locale and garble
    // non-ASCII text.
    stream.setCodec("UTF-8");
    return stream.readAll();
}

void VoiceTemplateArgs::fillVoiceWidths(QString& html, const QString& total, bool showPlayTime)
{
    // Counts the digits without the "s" added later: "12" gives length 2, so widths 199 and 24.
    const int length = total.size();
    html.replace(QStringLiteral("@TotalWidth@"), QString::number(12 * length + 175));
    html.replace(QStringLiteral("@PlayTimeWidth@"),
                 showPlayTime ? QStringLiteral("18") : QStringLiteral("1"));
    html.replace(QStringLiteral("@TotalTimeWidth@"), QString::number(6 * length + 12));
}

QString VoiceTemplateArgs::FillVoiceTemplate(const QString& total, const QString& messageId, int n,
                                             bool showPlayTime, bool historyLayout) const
{
    QString html = readTemplateFile(templatePath);
    fillVoiceWidths(html, total, showPlayTime);
    // Escaped, so quotes or angle brackets in the id cannot break the markup.
    html.replace(QStringLiteral("@StartMessageID@"), messageId.toHtmlEscaped());
    html.replace(QStringLiteral("@totalTime@"), total + QLatin1Char('s'));
    html.replace(QStringLiteral("@aTagConter@"), QString::number(n));
    html.replace(QStringLiteral("@playTime@"), showPlayTime ? QStringLiteral("0s") : QString());
    html.replace(QStringLiteral("@InTimeTopMargin@"),
                 historyLayout ? QStringLiteral("-2") : QStringLiteral("3"));
    return html;
}
