// Picture helpers of the client: the real format of a picture from its first bytes (instead of its
// suffix), loading with that format, the skin's default picture of a kind for a broken one, and
// derived pictures (video thumbnail with a play sign, darkened copy, public group's picture with its
// sign). Skin pictures come from the path builder; two are named relative to the working folder,
// which start-up sets to the program folder.
#pragma once

#include <QtGui/QIcon>

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

#include <cstdint>
#include <string>

// Head-picture kinds of LoadHeadPixmap.
enum HeadPictureKind : int32_t {
    kHeadFriend = 0,
    kHeadFixedGroup = 1,
    kHeadPublicGroup = 2,
    kHeadTempGroup = 3,
    kHeadPicture = 4,
    kHeadCamera = 5,
};

// "JPG", "BMP", "PNG" or "GIF" from the file's first 8 bytes; empty when unknown or missing.
QString GetImageFormat(const QString& path);

// The most pixels a picture is decoded with at its own size (64 MB decoded). A file of a few hundred
// kilobytes can declare a picture of gigabytes: past this bound a picture is decoded only where its
// decoder scales it down as it goes (a baseline JPEG, by 1/2, 1/4 or 1/8), and not at all otherwise.
constexpr qint64 kMaxDecodedPixels = 4096LL * 4096;
// The most pixels a view shows a picture file with: a larger one is shown from a scaled copy, so that
// the view's own decodes (at each layout) stay small.
constexpr qint64 kMaxShownPixels = 2048LL * 2048;
// The side of the scaled copies a view shows in place of larger pictures.
constexpr int kShownCopySide = 1024;

// The width and height the picture's header names, read without decoding the picture (the format
// from its first bytes, else Qt's guess); invalid when no header can be read.
QSize PictureHeaderSize(const QString& path);
// The code of the first start-of-frame marker of JPEG data (0xC0 baseline, 0xC1 extended, 0xC2
// progressive, ...), 0 when the data is no JPEG or the marker is not within it.
int JpegFrameMarker(const QByteArray& data);
// Decodes the picture within kMaxDecodedPixels: at its own size when its header allows that, else
// scaled down in the decoder (see kMaxDecodedPixels); false, with `image` null, when it cannot be
// decoded within the bound or does not decode.
bool LoadBoundedImage(const QString& path, QImage& image);
// The file a view shows for the picture at `path`: the picture itself when its header names at most
// kMaxShownPixels, else a copy of at most kShownCopySide x kShownCopySide made once (from
// LoadBoundedImage) in the current account's picture folder, named by the picture's path and
// version. Empty when the picture cannot be shown within the bounds: a placeholder stands in then.
QString ShownPicturePath(const QString& path);
// The picture of a file's kind (by its name's extension): the desktop icon theme's picture of the
// kind, or of its generic kind, else the program's own document picture beside bin/ (the
// platform's file icon without a theme is a "?").
QIcon FileKindIcon(const QString& path);
// Both load within the bound of LoadBoundedImage.
bool LoadImageByFormat(const QString& path, QImage& image);
// A file that the thread's last IsImageFileValid decoded, unchanged since, is not decoded again.
bool LoadPixmapByFormat(const QString& path, QPixmap& pixmap);
bool IsImageFileValid(const QString& path);
// The version of a file for picture caches: its modification time (in nanoseconds) and size, from
// one stat (no local-time conversion, which would read the time zone file per call); empty for a
// missing file. A picture rewritten under the same name has a new version.
QString PictureFileVersion(const QString& path);
bool IsAmrFile(const QString& fileName);
bool IsMp4File(const QString& fileName);
// 1 picture, 2 AMR audio, 3 MP4 video, 0 anything else.
int32_t GetMediaFileKind(const QString& path);
// -1 when the file is missing, 1 when its suffix matches its content (or either is unknown),
// 0 when it did not: the file is then renamed to carry the real format's suffix, and path is set
// to the new name when the rename succeeded.
int32_t IsImageSuffixRight(QString& path);
// 0 BMP, 1 JPEG, 2 GIF, 3 PNG, 255 unknown (also for fewer than 4 bytes).
int32_t GetImageTypeFromData(const QByteArray& data);
// ".BMP", ".JPG", ".GIF", ".PNG" or empty, after GetImageTypeFromData.
QString GetImageSuffixFromData(const QByteArray& data);
// Decodes base64 picture data into path with its suffix replaced by the data's real one (none for
// unknown data), creating the folder; returns the path written, empty when nothing was written.
std::string SaveBase64Picture(const std::string& base64, const std::string& path);
bool ConvertBmpToJpg(const QString& source, const QString& target);
// The current account's picture folder (kind 15), created when missing.
QString GetSnapShootConvertPath();
QString GetVideoFramePath(const QString& name);
// frame path + "." + width + ".png": the frame with the play sign in its middle, composed once.
QString GetVideoThumbnailPath(const QString& framePath, int32_t width, bool scale);
// The pixmap under black of percent (0..100) opacity.
QPixmap MakeDarkPixmap(const QPixmap& pixmap, int32_t percent);
// picture path + "." + tag + "." + format: the picture with the public-group sign on top.
QString MakePublicGroupHeadPic(const QString& picturePath, const QString& tag);
// Loads the picture; when it does not load, a file that holds no picture at all is deleted and
// the kind's default picture is loaded instead (false for a kind without one).
bool LoadHeadPixmap(const QString& path, QPixmap& pixmap, int32_t kind);
QPixmap GetFriendHeadPixmap(const QString& path);

// One saved account as the account list stores it.
struct SavedAccountRecord
{
    QString loginAccount;
    QString password;
    QString timestamp;
    int32_t autoLogin = 0;
    QString userSystemId;
    QString userId;
    QString userStatus;
    QString boundMobile;
    QString boundMail;
    QString face;
};

// The picture of a saved account: its built-in portrait, its own picture in the contact-picture
// folder, or the default friend picture. False when the saved accounts cannot be read.
bool GetAccountPortraitPath(const QString& loginAccount, QString& path);

// Sources of the current user's id and of the saved accounts (set by the program's wiring; tests set
// their own). Without a reader the saved accounts cannot be read.
void SetCurrentUserIdSource(QString (*source)());
void SetSavedAccountReader(bool (*reader)(QList<SavedAccountRecord>& accounts));
