// What the video widget suites share: the program folder of the build tree as the working folder
// (the widgets find "../Resources/" from there), a private user data root for the user "alice",
// and the in-memory media manager.
#pragma once

#include "tests/client/UI/Widget/Video/FakeVideoServices.h"

#include <gtest/gtest.h>

#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

class VideoFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The user's folder of the kind ("Video", "Image", "Temp"), ending with "/".
    QString Folder(const char* name) const;
    // Writes a JPEG of the size.
    static bool WritePicture(const QString& path, int width, int height);
    static QString U(const char* text) { return QString::fromUtf8(text); }

    QTemporaryDir dir;
    QString oldCurrent;
    FakeVideoServices services;
};
