#include "tests/client/UI/common/EmotionFixture.h"

#include "client/UI/Widget/MsgTextHelpers.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

namespace uitest {

QString UseEmotionFixture()
{
    static QTemporaryDir* root = nullptr;
    if (root)
        return root->path();
    root = new QTemporaryDir;  // lives as long as the process
    const QString base = root->path();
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
