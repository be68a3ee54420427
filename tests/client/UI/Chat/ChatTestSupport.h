// What the chat suites share: the program folder of the build tree as the working folder (the
// view and the window find "../Resources/" from there), a private user data root, the scripted
// services, and reading the message view's page.
#pragma once

#include "client/UI/Base/MsgListWidget/MsgListWidget.h"
#include "tests/client/UI/Chat/FakeChatServices.h"
#include "tests/client/UI/Widget/Video/FakeVideoServices.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtCore/QVariant>

class ChatFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs script in the view's page and returns its value.
    static QVariant Js(KOVXU::MsgListWidget* view, const QString& script);
    static QString Html(KOVXU::MsgListWidget* view);
    // Number of message divs in the page.
    static int Messages(KOVXU::MsgListWidget* view);
    static bool Exists(KOVXU::MsgListWidget* view, const QString& id);
    // The text of the element with the id, or a null text.
    static QString TextOf(KOVXU::MsgListWidget* view, const QString& id);

    static CMessage Received(const QString& id, const QString& body, const QString& report = QString());

    QTemporaryDir dir;
    QString oldCurrent;
    FakeChatServices services;
    // The media manager of the video page.
    FakeVideoServices videoMedia;
};
