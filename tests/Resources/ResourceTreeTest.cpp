// The resource tree beside bin/: every resource that the program code names exists and loads, every
// file of the tree is sound (pictures decode, sounds are PCM WAVE, tables are well-formed and follow
// their formats, style sheets name existing pictures), and the compiled-in pictures are registered.
//
// The tree checked is the build's Resources/ folder, or the one named by MIREL_RESOURCES_ROOT (the
// installation check points it at an installed tree).
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMap>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QTextStream>
#include <QtCore/QXmlStreamReader>
#include <QtCore/QtEndian>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QImageReader>

#include <algorithm>
#include <cstdlib>

namespace {

QString ResourcesRoot()
{
    if (const char* root = std::getenv("MIREL_RESOURCES_ROOT"))
        return QDir(QString::fromLocal8Bit(root)).absolutePath();
    return mireltest::BinaryPath("Resources");
}

// A path as the program names it, resolved the way the program resolves it: "../Resources/X"
// against the program folder (bin/, beside Resources/), "./X" inside the program folder, "Skins_1/..." and
// the like below the resources folder (the code joins them to GetClientPath's resources folder).
QString Resolve(const QString& named)
{
    QString rel = named;
    // "./" names the program folder itself, where no resource tree lies.
    if (rel.startsWith("./"))
        return ResourcesRoot() + "/../bin/" + rel.mid(2);
    if (rel.startsWith("../"))
        rel.remove(0, 3);
    if (rel.startsWith("Resources/"))
        rel.remove(0, QStringLiteral("Resources/").size());
    return ResourcesRoot() + "/" + rel;
}

// Checks that the file exists and loads as its kind; returns the fault, or an empty text.
QString LoadFault(const QString& file);

QString WaveFault(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return "cannot be opened";
    const QByteArray bytes = f.readAll();
    if (bytes.size() < 44 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return "is not a RIFF WAVE file";
    // Walk the chunks: a PCM format chunk, then a non-empty data chunk within the file.
    int pos = 12;
    bool pcm = false;
    while (pos + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(pos, 4);
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + pos + 4);
        if (id == "fmt " && size >= 16 && pos + 8 + 16 <= bytes.size()) {
            const quint16 format = qFromLittleEndian<quint16>(bytes.constData() + pos + 8);
            const quint16 channels = qFromLittleEndian<quint16>(bytes.constData() + pos + 10);
            pcm = (format == 1 || format == 0xFFFE) && channels >= 1;
        } else if (id == "data") {
            if (!pcm)
                return "has no PCM format before its data";
            if (size == 0 || pos + 8 + static_cast<qint64>(size) > bytes.size())
                return "has an empty or cut data chunk";
            return QString();
        }
        pos += 8 + static_cast<int>(size) + static_cast<int>(size & 1);
    }
    return "has no data chunk";
}

QString XmlFault(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return "cannot be opened";
    QXmlStreamReader xml(&f);
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError())
        return QString("is not well-formed XML: %1 at line %2").arg(xml.errorString()).arg(xml.lineNumber());
    return QString();
}

QString LoadFault(const QString& file)
{
    const QFileInfo info(file);
    if (!info.isFile())
        return "does not exist";
    const QString suffix = info.suffix().toLower();
    if (suffix == "png" || suffix == "gif" || suffix == "jpg" || suffix == "bmp") {
        QImageReader reader(file);
        const QImage image = reader.read();
        if (image.isNull())
            return "does not load as a picture: " + reader.errorString();
        return QString();
    }
    if (suffix == "wav")
        return WaveFault(file);
    if (suffix == "xml")
        return XmlFault(file);
    if (info.size() == 0)
        return "is empty";
    return QString();
}

struct Reference
{
    QString named;  // the path as the code names it
    QString where;  // source file and line
};

// Every resource path in the program's own sources: the "../Resources/..." paths, the paths below
// the resources folder ("Skins_1/...", "Face/...", ...), and the compiled-in ":/prefix/..." names.
// Paths are taken wherever they stand in a line, so those inside style-sheet texts count too.
// Names put together at run time (a prefix ending in "_" or "/") are not whole paths and are left out.
void ScanSources(QList<Reference>& files, QList<Reference>& compiled)
{
    static const QRegularExpression treePath(
        R"((?:\.{1,2}/)?(?:Resources/)?(?:Skins_1|Face|Emotion|Chartlet|TextSymbols|Audio|Css|Other|Image|Template)/[A-Za-z0-9_@./-]*\.(?:png|gif|jpg|bmp|wav|xml|css|txt|html))");
    static const QRegularExpression qrcPath(R"(:/[A-Za-z]+/[A-Za-z0-9_@./-]+\.(?:png|gif|jpg))");
    const QString source = mireltest::SourcePath("");
    for (const QString& top : QDir(source).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // The tests name files of their own fixtures; the resource tree does not name itself.
        static const QSet<QString> skipped = {"tests", "bench",   "fuzz", "Resources",
                                              "build", "scripts", "cmake"};
        if (skipped.contains(top) || top.startsWith("build") || top.startsWith('.'))
            continue;
        QDirIterator it(source + "/" + top, {"*.cpp", "*.h", "*.ui", "*.qrc"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            QTextStream in(&f);
            in.setCodec("UTF-8");
            int line = 0;
            while (!in.atEnd()) {
                const QString text = in.readLine();
                ++line;
                const QString where = QDir(source).relativeFilePath(path) + ":" + QString::number(line);
                for (auto m = treePath.globalMatch(text); m.hasNext();) {
                    const auto match = m.next();
                    // "://" is a URL scheme, not a resource; a match inside a qrc name is handled below.
                    if (match.capturedStart() > 0 && text.at(match.capturedStart() - 1) == '/')
                        continue;
                    files.append({match.captured(), where});
                }
                for (auto m = qrcPath.globalMatch(text); m.hasNext();)
                    compiled.append({m.next().captured(), where});
            }
        }
    }
}

TEST(ResourceTree, EveryResourceNamedInTheCodeExistsAndLoads)
{
    QList<Reference> files, compiled;
    ScanSources(files, compiled);
    // The start-up code names the style sheets; finding them shows that the scan sees the code.
    bool sawStyleSheet = false;
    for (const Reference& ref : files)
        sawStyleSheet |= ref.named == "../Resources/Css/DefaultSheet.css";
    EXPECT_TRUE(sawStyleSheet) << "the scan of the sources found no style-sheet path";
    for (const Reference& ref : files) {
        const QString fault = LoadFault(Resolve(ref.named));
        EXPECT_TRUE(fault.isEmpty()) << ref.where.toStdString() << ": " << ref.named.toStdString() << " "
                                     << fault.toStdString();
    }
    for (const Reference& ref : compiled) {
        EXPECT_FALSE(QImage(ref.named).isNull())
            << ref.where.toStdString() << ": " << ref.named.toStdString() << " is not a compiled-in picture";
    }
}

TEST(ResourceTree, EveryFileOfTheTreeLoadsAndPicturesHaveTheirDoubleSize)
{
    const QString root = ResourcesRoot();
    ASSERT_TRUE(QFileInfo(root).isDir()) << root.toStdString();
    int pictures = 0, animations = 0, sounds = 0;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // The build tree's Resources/ is also CMake's build folder of the resource rules.
        if (file.contains("/CMakeFiles/") || file.endsWith(".cmake"))
            continue;
        const QString fault = LoadFault(file);
        EXPECT_TRUE(fault.isEmpty()) << file.toStdString() << " " << fault.toStdString();
        const QFileInfo info(file);
        if (info.suffix() == "wav")
            ++sounds;
        if (info.suffix() == "gif")
            ++animations;
        if (info.suffix() != "png")
            continue;
        ++pictures;
        if (info.completeBaseName().endsWith("@2x")) {
            const QString single = file.left(file.size() - 7) + ".png";
            const QSize one = QImageReader(single).size(), two = QImageReader(file).size();
            EXPECT_EQ(two, one * 2) << file.toStdString() << " is not twice " << single.toStdString();
        } else {
            const QString dbl = file.left(file.size() - 4) + "@2x.png";
            EXPECT_TRUE(QFileInfo::exists(dbl)) << file.toStdString() << " has no double-size picture";
        }
    }
    EXPECT_GT(pictures, 100);
    EXPECT_GE(animations, 4);
    EXPECT_GE(sounds, 4);
}

// The "tag" entries of a table file: the texts of each tag's child elements, in order, for every
// "tag" element at any depth (a comment or text among the children counts as a child).
QList<QStringList> TagEntries(const QString& file, QList<int>* childCounts = nullptr)
{
    QList<QStringList> entries;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return entries;
    QXmlStreamReader xml(&f);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("tag"))
            continue;
        QStringList texts;
        int children = 0;
        while (!(xml.readNext() == QXmlStreamReader::EndElement && xml.name() == QLatin1String("tag")) &&
               !xml.atEnd()) {
            if (xml.isStartElement()) {
                ++children;
                texts << xml.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (xml.isComment() || (xml.isCharacters() && !xml.isWhitespace())) {
                ++children;
            }
        }
        if (childCounts)
            childCounts->append(children);
        entries << texts;
    }
    return entries;
}

TEST(ResourceTree, EmotionTableFollowsItsFormat)
{
    QList<int> counts;
    const auto entries = TagEntries(ResourcesRoot() + "/Emotion/Emotion.xml", &counts);
    ASSERT_GE(entries.size(), 20);
    QSet<int> ids;
    for (int i = 0; i < entries.size(); ++i) {
        ASSERT_EQ(counts[i], 3) << "entry " << i;
        const QStringList& e = entries[i];
        bool numeric = false;
        const int id = e[0].toInt(&numeric);
        EXPECT_TRUE(numeric) << e[0].toStdString();
        EXPECT_FALSE(ids.contains(id)) << "emotion number " << id << " twice";
        ids.insert(id);
        // The code is derived back from a picture path: the text between the last "_" and the
        // first "." after it, in brackets.
        const QString& path = e[1];
        EXPECT_TRUE(path.contains("Emotion/exp")) << path.toStdString();
        const int underscore = path.lastIndexOf('_');
        const int dot = path.indexOf('.', underscore);
        EXPECT_EQ(e[2], "[" + path.mid(underscore + 1, dot - underscore - 1) + "]") << path.toStdString();
        EXPECT_EQ(LoadFault(Resolve(path)), QString()) << path.toStdString();
    }
}

TEST(ResourceTree, ChartletSymbolAndPortraitTablesFollowTheirFormats)
{
    QList<int> counts;
    const auto chartlets = TagEntries(ResourcesRoot() + "/Chartlet/Chartlet.xml", &counts);
    ASSERT_FALSE(chartlets.isEmpty());
    int set1 = 0, set2 = 0;
    QSet<QString> keys;
    for (int i = 0; i < chartlets.size(); ++i) {
        ASSERT_EQ(counts[i], 3);
        const QStringList& e = chartlets[i];
        EXPECT_FALSE(keys.contains(e[0])) << "chartlet key " << e[0].toStdString() << " twice";
        keys.insert(e[0]);
        EXPECT_TRUE(e[1].startsWith("../Resources/Chartlet/")) << e[1].toStdString();
        set1 += e[1].contains("001/");
        set2 += !e[1].contains("001/") && e[1].contains("002/");
        EXPECT_FALSE(e[2].isEmpty());
        EXPECT_EQ(LoadFault(Resolve(e[1])), QString()) << e[1].toStdString();
    }
    EXPECT_GT(set1, 0);
    EXPECT_GT(set2, 0);
    EXPECT_EQ(set1 + set2, chartlets.size()) << "a chartlet belongs to no set";

    counts.clear();
    const auto symbols = TagEntries(ResourcesRoot() + "/TextSymbols/TextSymbols.xml", &counts);
    ASSERT_FALSE(symbols.isEmpty());
    for (int i = 0; i < symbols.size(); ++i) {
        ASSERT_EQ(counts[i], 3);
        EXPECT_FALSE(symbols[i][1].isEmpty());
        EXPECT_FALSE(symbols[i][2].isEmpty());
    }

    for (const char* list :
         {"/Face/FriendPortrait/FriendPortrait.xml", "/Face/GrpPortrait/GrpPortrait.xml"}) {
        counts.clear();
        const auto portraits = TagEntries(ResourcesRoot() + list, &counts);
        ASSERT_FALSE(portraits.isEmpty()) << list;
        for (int i = 0; i < portraits.size(); ++i) {
            ASSERT_EQ(counts[i], 2) << list;
            bool numeric = false;
            portraits[i][0].toInt(&numeric);
            EXPECT_TRUE(numeric) << list;
            // The picture is named "PortraitID_" and a number, as the servers refer to it.
            EXPECT_TRUE(QFileInfo(portraits[i][1]).fileName().startsWith("PortraitID_"));
            EXPECT_FALSE(QIcon(Resolve(portraits[i][1])).isNull()) << portraits[i][1].toStdString();
        }
    }
}

TEST(ResourceTree, StyleSheetsNameExistingPictures)
{
    static const QRegularExpression url(R"(url\(\s*["']?([^"')]+)["']?\s*\))");
    int sheets = 0;
    for (const char* name : {"DefaultSheet.css", "KovSheet_0.css", "KovSheet_1.css", "KovSheet_2.css"}) {
        QFile f(ResourcesRoot() + "/Css/" + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        const QByteArray bytes = f.readAll();
        ++sheets;
        // The program reads the sheets with the GBK codec: plain ASCII reads the same in every codec.
        EXPECT_LT(std::count_if(bytes.begin(), bytes.end(),
                                [](char c) { return static_cast<unsigned char>(c) > 127; }),
                  1)
            << name << " holds non-ASCII bytes";
        EXPECT_EQ(bytes.count('{'), bytes.count('}')) << name << " has unbalanced braces";
        for (auto m = url.globalMatch(QString::fromLatin1(bytes)); m.hasNext();) {
            const QString named = m.next().captured(1);
            if (named.startsWith(":/"))
                EXPECT_FALSE(QImage(named).isNull()) << name << ": " << named.toStdString();
            else
                EXPECT_EQ(LoadFault(Resolve(named)), QString()) << name << ": " << named.toStdString();
        }
    }
    EXPECT_EQ(sheets, 4);
}

// A type selector takes only where the class declares its meta-object (Qt matches a widget's
// metaObject()->className(), so a class without Q_OBJECT is matched as its base): each class a sheet
// names by type is declared, in the namespace the selector names, with Q_OBJECT in its body.
TEST(ResourceTree, StyleSheetTypeSelectorsNameClassesWithTheirOwnMetaObject)
{
    static const QRegularExpression comment(R"(/\*.*?\*/)", QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression block(R"(\{[^}]*\})");
    static const QRegularExpression step(R"([\s>+~]+)");
    static const QRegularExpression typeName(R"(^([A-Za-z_][A-Za-z0-9_-]*))");
    // The headers of the program's widgets, read once: the class's name to the namespaces and bodies.
    QMap<QString, QStringList> declarations;
    for (const char* folder : {"client", "companion", "components"}) {
        for (QDirIterator it(mireltest::SourcePath(folder), {"*.h"}, QDir::Files,
                             QDirIterator::Subdirectories);
             it.hasNext();) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(f.readAll());
            static const QRegularExpression decl(R"(\bclass\s+([A-Za-z_]\w*)\s*(?::[^;{]*)?\{)");
            for (auto m = decl.globalMatch(text); m.hasNext();) {
                const auto found = m.next();
                // The body up to the next class declaration is enough to see its first lines.
                const int next = text.indexOf(QRegularExpression(R"(\bclass\s+\w+\s*(?::[^;{]*)?\{)"),
                                              found.capturedEnd());
                const QString body =
                    text.mid(found.capturedEnd(), next < 0 ? -1 : next - found.capturedEnd());
                const QStringList spaces = [&] {
                    QStringList all;
                    static const QRegularExpression ns(R"(\bnamespace\s+([A-Za-z_]\w*)\s*\{)");
                    for (auto n = ns.globalMatch(text.left(found.capturedStart())); n.hasNext();)
                        all << n.next().captured(1);
                    return all;
                }();
                declarations[found.captured(1)] << spaces.join("::") + "\n" + body;
            }
        }
    }
    ASSERT_FALSE(declarations.isEmpty());
    int named = 0;
    for (const char* name : {"DefaultSheet.css", "KovSheet_0.css", "KovSheet_1.css", "KovSheet_2.css"}) {
        QFile f(ResourcesRoot() + "/Css/" + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        QString text = QString::fromLatin1(f.readAll()).remove(comment).replace(block, ",");
        for (const QString& selector : text.split(',', Qt::SkipEmptyParts)) {
            for (const QString& part : selector.trimmed().split(step, Qt::SkipEmptyParts)) {
                const QString type = typeName.match(part).captured(1);
                // Qt's own classes all declare their meta-object.
                if (type.isEmpty() || (type.size() > 1 && type[0] == 'Q' && type[1].isUpper()))
                    continue;
                ++named;
                const QStringList path = type.split("--");
                const QString cls = path.last();
                const QString space = QStringList(path.mid(0, path.size() - 1)).join("::");
                bool declared = false;
                for (const QString& d : declarations.value(cls)) {
                    const QString spaces = d.section('\n', 0, 0);
                    if ((space.isEmpty() || spaces.split("::").contains(space)) && d.contains("Q_OBJECT"))
                        declared = true;
                }
                EXPECT_TRUE(declared)
                    << name << ": " << type.toStdString() << " names no class that declares its meta-object";
            }
        }
    }
    // The sheets name some of the program's own classes: the scan sees them.
    EXPECT_GT(named, 0);
}

}  // namespace
