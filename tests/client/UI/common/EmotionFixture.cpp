#include "tests/client/UI/common/EmotionFixture.h"

#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

namespace uitest {

QString UseEmotionFixture()
{
    // Made once and kept to the end of the process, when its destructor removes it.
    static QTemporaryDir root;
    static bool made = false;
    if (made)
        return root.path();
    made = true;
    const QString base = root.path();
    QDir().mkpath(base + QStringLiteral("/bin"));
    QDir().mkpath(base + QStringLiteral("/Resources/Emotion"));
    QImage smile(20, 20, QImage::Format_RGB32);
    smile.fill(Qt::yellow);
    smile.save(base + QStringLiteral("/Resources/Emotion/exp_smile.png"), "PNG");
    QImage cry(20, 20, QImage::Format_RGB32);
    cry.fill(Qt::blue);
    cry.save(base + QStringLiteral("/Resources/Emotion/exp_cry.png"), "PNG");
    QFile xml(base + QStringLiteral("/Resources/Emotion/Emotion.xml"));
    xml.open(QIODevice::WriteOnly);
    xml.write(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Emotions>\n"
        "  <tag><id>1</id><path>../Resources/Emotion/exp_cry.png</path><code>[cry]</code></tag>\n"
        "  <tag><id>0</id><path>../Resources/Emotion/exp_smile.png</path><code>[smile]</code></tag>\n"
        "  <tag><id>2</id><path>../Resources/Emotion/exp_gone.png</path></tag>\n"
        "</Emotions>\n");
    xml.close();
    // The placeholders the input panel shows for audio and video attachments.
    QDir().mkpath(base + QStringLiteral("/Resources/Skins_1/Background"));
    QImage placeholder(60, 40, QImage::Format_RGB32);
    placeholder.fill(Qt::gray);
    placeholder.save(base + QStringLiteral("/Resources/Skins_1/Background/Dlg_AudioPic.png"), "PNG");
    placeholder.save(base + QStringLiteral("/Resources/Skins_1/Background/Dlg_VideoPic.png"), "PNG");
    QDir().mkpath(base + QStringLiteral("/Resources/Chartlet"));
    QByteArray chartlets = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Chartlets>\n";
    for (int i = 1; i <= 9; ++i)
        chartlets +=
            QStringLiteral("<tag><k>a%1</k><p>../Resources/Chartlet/001/%1.png</p><n>一%1</n></tag>\n")
                .arg(i)
                .toUtf8();
    chartlets +=
        "<group><tag><k>b1</k><p>../Resources/Chartlet/002/01.png</p><n>二</n></tag></group>\n"
        "<tag><k>c1</k><p>../Resources/Chartlet/003/01.png</p><n>三</n></tag>\n"
        "<tag><k>d1</k><p>../Resources/Chartlet/001/x.png</p></tag>\n"
        "<tag><k>a9</k><p>../Resources/Chartlet/001/9b.png</p><n>九</n></tag>\n"
        "</Chartlets>\n";
    QFile chartletFile(base + QStringLiteral("/Resources/Chartlet/Chartlet.xml"));
    chartletFile.open(QIODevice::WriteOnly);
    chartletFile.write(chartlets);
    chartletFile.close();
    QDir().mkpath(base + QStringLiteral("/Resources/TextSymbols"));
    QFile symbols(base + QStringLiteral("/Resources/TextSymbols/TextSymbols.xml"));
    symbols.open(QIODevice::WriteOnly);
    symbols.write(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<S>"
        "<tag><k>01</k><s>(^_^)</s><d>smile</d></tag>"
        "<tag><k>02</k><s>&lt;3</s><d>heart</d></tag>"
        "<tag><k>03</k><s></s><d>empty</d></tag></S>\n");
    symbols.close();
    QDir::setCurrent(base + QStringLiteral("/bin"));
    GetEmotionTable().clear();
    LoadEmotionTable();
    return base;
}

QString EmotionPicture(const QString& name)
{
    return UseEmotionFixture() + QStringLiteral("/Resources/Emotion/exp_") + name + QStringLiteral(".png");
}

}  // namespace uitest
