// What the video widget's source files share: the services in use, the form's texts, the user's
// folders and the pictures of the overlay.
#pragma once

#include <QtCore/QString>

namespace KOVXU {

class VideoServices;

namespace video {

VideoServices* Services();
QString Text(const char* text);
// The current user's folder of the path kind, created when missing; ends with "/".
QString UserFolder(int kind);
// The frame picture of a video: "<picture folder>/<base name>.jpg"; empty for an empty file.
QString FramePictureOf(const QString& videoFile);
// The absolute paths of the camera background and the progress animation.
QString CameraBackground();
QString ProgressMovie();

}  // namespace video
}  // namespace KOVXU
