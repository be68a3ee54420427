#include "client/core/KovPictureFunctions.h"

#include "client/core/DirectoryLayout.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/rcs/RcsLogSlots.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeDatabase>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>

namespace {

std::atomic<QString (*)()> g_currentUserId{nullptr};
std::atomic<bool (*)(QList<SavedAccountRecord>&)> g_savedAccounts{nullptr};

const char kPlaySign[] = "../Resources/Skins_1/Icon/come_on.png";
const char kPublicGroupSign[] = "../Resources/Skins_1/Background/PGroup_Default_Sign.png";

QString DefaultHeadPicture(int32_t kind)
{
    const QString background = GetClientPath(kPathSkinBackground);
    switch (kind) {
        case kHeadFriend:
            return background + "Friend_DefaultHead_0.png";
        case kHeadFixedGroup:
        case kHeadTempGroup:
            return background + "FGroup_DefaultHead_0.png";
        case kHeadPublicGroup:
            return background + "PGroup_DefaultHead_0.png";
        case kHeadPicture:
            return GetClientPath(kPathResources) + "Skins_1/Icon/btn_DefaultPic.png";
        case kHeadCamera:
            return background + "Camera_Bg.png";
        default:
            return QString();
    }
}

const char* FormatKey(const QString& format)
{
    return format.isEmpty() ? nullptr
                            : (format == "JPG"   ? "JPG"
                               : format == "BMP" ? "BMP"
                               : format == "PNG" ? "PNG"
                                                 : "GIF");
}

// The picture the last successful IsImageFileValid of this thread decoded, with its file's
// version: a check of a downloaded picture is followed by its display, which then takes the
// decoded picture instead of reading and decoding the file once more. Taken once; a file changed
// since (another version) is read again.
struct CheckedPicture
{
    QString path;
    QString version;
    QImage image;
};
thread_local CheckedPicture t_checked;

// The format GetImageFormat read last on this thread, with the version of the file it read it
// from: a downloaded picture is asked for its format by each of the places it passes (the check,
// the manager, the list), and the header is read again only when the file is another one.
struct KnownFormat
{
    QString path;
    QString version;
    QString format;
};
thread_local KnownFormat t_format;

bool StartsWith(const QByteArray& data, const char* signature, int length)
{
    return data.size() >= length && std::equal(signature, signature + length, data.constData());
}

}  // namespace

QString PictureFileVersion(const QString& path)
{
    struct stat st;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    return QString::number(qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec) + QLatin1Char('/') +
           QString::number(qint64(st.st_size));
}

QString GetImageFormat(const QString& path)
{
    RCS_FUNC_TRACE("GetImageFormat");
    const QString version = PictureFileVersion(path);
    if (version.isEmpty())
        return QString();
    if (t_format.path == path && t_format.version == version)
        return t_format.format;
    QString format;
    QFile file(path);
    // Eight bytes are read: unbuffered, the file's first block is not read whole.
    if (file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        QByteArray head = file.read(8);
        head.append(QByteArray(8 - head.size(), '\0'));  // missing bytes read as zeros
        uint16_t v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = static_cast<uint16_t>((uint8_t(head[2 * i]) << 8) | uint8_t(head[2 * i + 1]));
        if (v[0] == 0xFFD8)
            format = "JPG";
        else if (v[0] == 0x424D)
            format = "BMP";
        else if (v[0] == 0x8950 && v[1] == 0x4E47 && v[2] == 0x0D0A && v[3] == 0x1A0A)
            format = "PNG";
        else if (v[0] == 0x4749 && v[1] == 0x4638 && (v[2] == 0x3961 || v[2] == 0x3761))
            format = "GIF";
    }
    RCS_LOG(2, "GetImageFormat", "Image:%s ,Format:%s", path.toLocal8Bit().constData(),
            format.toLatin1().constData());
    t_format = KnownFormat{path, version, format};
    return format;
}

QSize PictureHeaderSize(const QString& path)
{
    QImageReader reader(path, FormatKey(GetImageFormat(path)));
    return reader.size();
}

int JpegFrameMarker(const QByteArray& data)
{
    const auto byte = [&](int at) { return static_cast<unsigned char>(data[at]); };
    if (data.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8)
        return 0;
    int at = 2;
    while (at + 1 < data.size()) {
        if (byte(at) != 0xFF)
            return 0;
        const int marker = byte(at + 1);
        if (marker == 0xFF) {  // a fill byte before the marker
            ++at;
            continue;
        }
        // Start of frame: C0 to CF but for the table markers C4 (Huffman), C8 (reserved) and CC
        // (arithmetic coding).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return marker;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // markers without a length
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA || at + 3 >= data.size())
            return 0;  // the image's end or its scan before any frame, or the data ends
        const int length = (byte(at + 2) << 8) | byte(at + 3);
        if (length < 2)
            return 0;
        at += 2 + length;
    }
    return 0;
}

namespace {

// Sets `reader` up to decode the picture at `path` within kMaxDecodedPixels (see there); false
// when the picture cannot be decoded within it.
bool PrepareBoundedRead(QImageReader& reader, const QString& path)
{
    const QByteArray format = FormatKey(GetImageFormat(path));
    reader.setFileName(path);
    reader.setFormat(format);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return false;
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels <= kMaxDecodedPixels)
        return true;
    // Only a baseline (or extended sequential) JPEG decodes scaled without holding the picture at
    // its own size: a progressive one keeps every coefficient of it.
    if (format != "JPG")
        return false;
    QFile file(path);
    const int marker = file.open(QIODevice::ReadOnly) ? JpegFrameMarker(file.read(1 << 18)) : 0;
    if (marker != 0xC0 && marker != 0xC1)
        return false;
    int denominator = 2;
    while (denominator <= 8 && pixels / (qint64(denominator) * denominator) > kMaxDecodedPixels)
        denominator *= 2;
    if (denominator > 8)
        return false;
    // Whole divisions of the size: the decoder then takes exactly this denominator.
    reader.setScaledSize(
        QSize(std::max(1, size.width() / denominator), std::max(1, size.height() / denominator)));
    return true;
}

}  // namespace

bool LoadBoundedImage(const QString& path, QImage& image)
{
    image = QImage();
    QImageReader reader;
    return PrepareBoundedRead(reader, path) && reader.read(&image) && !image.isNull();
}

QString ShownPicturePath(const QString& path)
{
    const QSize size = PictureHeaderSize(path);
    if (!size.isValid() || size.isEmpty())
        return QString();
    if (qint64(size.width()) * size.height() <= kMaxShownPixels)
        return path;
    QImageReader reader;
    if (!PrepareBoundedRead(reader, path))
        return QString();
    const QString folder = GetSnapShootConvertPath();
    const QString version = PictureFileVersion(path);
    if (folder.isEmpty() || version.isEmpty())
        return QString();
    const QByteArray name =
        QCryptographicHash::hash((QFileInfo(path).absoluteFilePath() + QLatin1Char('|') + version).toUtf8(),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(32);
    const QString copy =
        folder + QStringLiteral("shown_") + QString::fromLatin1(name) + QStringLiteral(".png");
    if (QFileInfo::exists(copy))
        return copy;
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return QString();
    image = image.scaled(kShownCopySide, kShownCopySide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Written under another name first: a view never shows a copy that is half written.
    const QString part = copy + QStringLiteral(".part");
    if (!image.save(part, "PNG") || !QFile::rename(part, copy)) {
        QFile::remove(part);
        return QString();
    }
    return copy;
}

bool LoadImageByFormat(const QString& path, QImage& image)
{
    return LoadBoundedImage(path, image);
}

bool LoadPixmapByFormat(const QString& path, QPixmap& pixmap)
{
    if (!t_checked.path.isEmpty() && t_checked.path == path) {
        CheckedPicture checked;
        std::swap(checked, t_checked);
        if (checked.version == PictureFileVersion(path)) {
            pixmap = QPixmap::fromImage(checked.image, Qt::AutoColor);
            if (!pixmap.isNull())
                return true;
        }
    }
    QImage image;
    if (!LoadBoundedImage(path, image)) {
        pixmap = QPixmap();
        return false;
    }
    pixmap = QPixmap::fromImage(image, Qt::AutoColor);
    return !pixmap.isNull();
}

bool IsImageFileValid(const QString& path)
{
    if (!IsFileExist(path))
        return false;
    const QString version = PictureFileVersion(path);
    QImage image;
    if (!LoadImageByFormat(path, image) || image.format() == QImage::Format_Invalid)
        return false;
    t_checked.path = path;
    t_checked.version = version;
    t_checked.image = image;
    return true;
}

bool IsAmrFile(const QString& fileName)
{
    return fileName.toLower().contains(".amr");
}

bool IsMp4File(const QString& fileName)
{
    return fileName.toLower().contains(".mp4");
}

int32_t GetMediaFileKind(const QString& path)
{
    if (IsImageFileValid(path))
        return 1;
    if (IsAmrFile(path))
        return 2;
    if (IsMp4File(path))
        return 3;
    return 0;
}

int32_t IsImageSuffixRight(QString& path)
{
    if (!IsFileExist(path))
        return -1;
    const QString suffix = GetFileSuffix(path);
    const QString format = GetImageFormat(path);
    if (suffix.isEmpty() || format.isEmpty() || suffix.compare(format, Qt::CaseInsensitive) == 0)
        return 1;
    RCS_LOG(2, "IsImageSuffixRight", "Friend face file type is illegal, fileType:%s, real file type:%s",
            suffix.toLocal8Bit().constData(), format.toLatin1().constData());
    const QString renamed = path.left(path.size() - suffix.size()) + format;
    // The caller keeps a path that names an existing file: it changes only with the file.
    if (QFile::rename(path, renamed))
        path = renamed;
    return 0;
}

int32_t GetImageTypeFromData(const QByteArray& data)
{
    if (data.size() < 4)
        return 255;
    if (StartsWith(data, "BM", 2))
        return 0;
    if (StartsWith(data, "\xFF\xD8\xFF", 3))
        return 1;
    if (StartsWith(data, "GIF8", 4))
        return 2;
    if (StartsWith(data, "\x89PNG\r\n\x1A\n", 8))
        return 3;
    return 255;
}

QString GetImageSuffixFromData(const QByteArray& data)
{
    switch (GetImageTypeFromData(data)) {
        case 0:
            return ".BMP";
        case 1:
            return ".JPG";
        case 2:
            return ".GIF";
        case 3:
            return ".PNG";
        default:
            return QString();
    }
}

std::string SaveBase64Picture(const std::string& base64, const std::string& path)
{
    QString target = QString::fromLocal8Bit(path.c_str());
    const QString suffix = GetFileSuffix(target);
    const int slash = std::max(target.lastIndexOf('/'), target.lastIndexOf('\\'));
    const int dot = target.lastIndexOf('.');
    if (!suffix.isEmpty() || (dot > slash && dot == target.size() - 1))
        target.truncate(dot);
    const QByteArray bytes =
        QByteArray::fromBase64(QByteArray(base64.data(), static_cast<int>(base64.size())));
    target += GetImageSuffixFromData(bytes);
    const QFileInfo info(target);
    if (!info.absoluteDir().exists())
        QDir().mkpath(info.absolutePath());
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return std::string();
    if (file.write(bytes) != bytes.size()) {
        file.close();
        file.remove();
        return std::string();
    }
    return target.toLocal8Bit().toStdString();
}

bool ConvertBmpToJpg(const QString& source, const QString& target)
{
    RCS_FUNC_TRACE("ConvertBmpToJpg");
    if (!QFileInfo::exists(source) || QFileInfo::exists(target)) {
        RCS_LOG(2, "ConvertBmpToJpg", "%s",
                "The bmp format image is not existed or the convert has been completed!");
        return false;
    }
    QImage image(source);
    if (!image.save(target, "JPG")) {
        RCS_LOG(2, "ConvertBmpToJpg", "%s", "Failed to convert from bmp to jpg!");
        return false;
    }
    return true;
}

QString GetSnapShootConvertPath()
{
    RCS_FUNC_TRACE("GetSnapShootConvertPath");
    QString (*source)() = g_currentUserId.load();
    const QString folder = GetClientPath(kPathUserImage, source ? source() : QString());
    // With all its parents: on a new user's first picture neither the user's folder nor Users/
    // exists yet.
    if (!folder.isEmpty() && !QDir(folder).exists())
        QDir().mkpath(folder);
    return folder;
}

QString GetVideoFramePath(const QString& name)
{
    return GetSnapShootConvertPath() + name + ".jpg";
}

QString GetVideoThumbnailPath(const QString& framePath, int32_t width, bool scale)
{
    // Beside the frame picture; a frame of the program's own resource tree (the camera
    // background, "../Resources" from the program's folder) gets its thumbnail in the user's
    // picture folder instead, never beside itself in the installation.
    const QString resources = QFileInfo(QStringLiteral("../Resources")).absoluteFilePath() + "/";
    const QFileInfo frameInfo(framePath);
    const QString thumbnail =
        frameInfo.absoluteFilePath().startsWith(resources)
            ? GetSnapShootConvertPath() + frameInfo.fileName() + "." + QString::number(width) + ".png"
            : framePath + "." + QString::number(width) + ".png";
    if (QFileInfo::exists(thumbnail))
        return thumbnail;
    QPixmap frame;
    LoadHeadPixmap(framePath, frame, kHeadFriend);
    if (frame.isNull())
        return QString();
    if (scale)
        frame = frame.scaledToWidth(width, Qt::SmoothTransformation);
    QPixmap sign(kPlaySign);
    if (sign.isNull())
        return QString();
    sign = sign.scaledToWidth(std::max(1, width / 3), Qt::SmoothTransformation);
    QPixmap canvas(frame.size());
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.drawPixmap(0, 0, frame);
        const int y = (frame.height() - sign.height()) / 2;
        const int x = frame.width() < 275 ? (frame.width() - sign.width()) / 2 : (274 - sign.width()) / 2;
        painter.drawPixmap(x, y, sign);
    }
    return canvas.save(thumbnail, "png", 100) ? thumbnail : QString();
}

QPixmap MakeDarkPixmap(const QPixmap& pixmap, int32_t percent)
{
    percent = std::clamp(percent, 0, 100);
    const int alpha = std::clamp(percent * 255 / 100, 0, 255);
    QPixmap canvas(pixmap.size());
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.drawPixmap(0, 0, pixmap);
    painter.fillRect(canvas.rect(), QColor(0, 0, 0, alpha));
    return canvas;
}

QString MakePublicGroupHeadPic(const QString& picturePath, const QString& tag)
{
    const QString format = GetImageFormat(picturePath);
    const QString result = picturePath + "." + tag + "." + format;
    QPixmap picture;
    if (!LoadPixmapByFormat(picturePath, picture))
        return QString();
    QPixmap sign(kPublicGroupSign);
    if (sign.isNull())
        return QString();
    QPixmap canvas(picture.size());
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.drawPixmap(0, 0, picture);
        painter.drawPixmap(0, 0, sign);
    }
    // Without a known format the writer decides from the result path.
    return canvas.save(result, FormatKey(format), 100) ? result : QString();
}

bool LoadHeadPixmap(const QString& path, QPixmap& pixmap, int32_t kind)
{
    if (LoadPixmapByFormat(path, pixmap))
        return true;
    // Only a file that holds no picture at all goes: one with a picture signature that this build
    // cannot decode is kept.
    const QFileInfo info(path);
    if (info.isFile() && GetImageFormat(path).isEmpty() && QImageReader::imageFormat(path).isEmpty())
        QFile::remove(path);
    const QString fallback = DefaultHeadPicture(kind);
    if (fallback.isEmpty())
        return false;
    return pixmap.load(fallback);
}

QPixmap GetFriendHeadPixmap(const QString& path)
{
    QPixmap pixmap;
    LoadHeadPixmap(path, pixmap, kHeadFriend);
    if (pixmap.isNull())
        pixmap.load(GetClientPath(kPathSkinBackground) + "Friend_DefaultHead_0.png");
    return pixmap;
}

bool GetAccountPortraitPath(const QString& loginAccount, QString& path)
{
    bool (*reader)(QList<SavedAccountRecord>&) = g_savedAccounts.load();
    QList<SavedAccountRecord> accounts;
    if (!reader || !reader(accounts))
        return false;
    QString userId, face;
    for (const SavedAccountRecord& account : accounts) {
        if (account.loginAccount == loginAccount) {
            userId = account.userId;
            face = account.face;
            break;
        }
    }
    // The stored face and user id come from the server's profile answers: they name a file only as
    // one plain file name, so that a shown picture (and the removal of one that holds no picture)
    // stays in the picture folders.
    if (face.contains("PortraitID_") && IsSingleFolderName(face)) {
        path = GetClientPath(kPathFriendPortrait) + face;
        return true;
    }
    QString found;
    const QString ownFolder = GetClientPath(kPathUserContactFace, userId);
    if (!userId.isEmpty() && !ownFolder.isEmpty() && FindImageFile(userId, ownFolder, found))
        path = found;
    else
        path = GetClientPath(kPathSkinBackground) + "Friend_DefaultHead_0.png";
    return true;
}

void SetCurrentUserIdSource(QString (*source)())
{
    g_currentUserId = source;
}

void SetSavedAccountReader(bool (*reader)(QList<SavedAccountRecord>& accounts))
{
    g_savedAccounts = reader;
}

QIcon FileKindIcon(const QString& path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    if (icon.isNull())
        icon = QIcon(QStringLiteral("../Resources/Skins_1/Icon/File_Document.png"));
    return icon;
}
