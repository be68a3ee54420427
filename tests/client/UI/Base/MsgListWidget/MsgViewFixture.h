// A message view on the real page template of the build tree, shown and loaded, with helpers that
// read the page through its script.
#pragma once

#include "client/UI/Base/MsgListWidget/MsgListWidget.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtCore/QVariant>

#include <memory>

class MsgViewTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs script in the page and returns its value.
    QVariant Js(const QString& script) const;
    int Count(const QString& selector) const;
    QString Attr(const QString& id, const QString& name) const;
    QString Style(const QString& id, const QString& property) const;
    QString Inner(const QString& id) const;
    QString Text(const QString& id) const;
    bool Exists(const QString& id) const;
    // The ids of the root blocks under msg_root, in order.
    QStringList Blocks() const;
    // Number of message divs ("msg_" ids that are not blocks) in a block.
    int MessagesIn(const QString& blockId) const;
    // A picture file of the size in the temporary folder.
    QString Picture(const QString& name, int width, int height) const;

    static CMessage TextMessage(const QString& id, const QString& body, const QString& time = QString(),
                                const QString& sender = QStringLiteral("Ann"));

    std::unique_ptr<KOVXU::MsgListWidget> view;
    QTemporaryDir dir;
    QString oldCurrent;
};
