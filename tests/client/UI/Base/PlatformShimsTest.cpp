// The work-area provider and the input-method guard.
#include "client/UI/Base/InputMethodGuard.h"
#include "client/UI/Base/ScreenInfo.h"

#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QInputMethodQueryEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

namespace {

bool AcceptsInputMethod(QWidget* widget)
{
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QApplication::sendEvent(widget, &query);
    return query.value(Qt::ImEnabled).toBool();
}

TEST(ScreenInfo, ProviderReplacesThePrimaryScreen)
{
    const QRect real = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(KOVXU::ScreenInfo::availableGeometry(), real);
    KOVXU::ScreenInfo::setProvider([] { return QRect(0, 40, 1000, 700); });
    EXPECT_EQ(KOVXU::ScreenInfo::availableGeometry(), QRect(0, 40, 1000, 700));
    EXPECT_EQ(KOVXU::ScreenInfo::screenGeometry(), QRect(0, 40, 1000, 700));
    KOVXU::ScreenInfo::setProvider({});
    EXPECT_EQ(KOVXU::ScreenInfo::availableGeometry(), real);
}

TEST(InputMethodGuard, HoldsInputMethodsOffAndGivesThemBack)
{
    // An editable combo box answers the enabled query from its inner line edit, whatever its own
    // attribute says: the guard must answer for it.
    QComboBox combo;
    combo.setEditable(true);
    QLineEdit other;
    ASSERT_TRUE(AcceptsInputMethod(&combo));

    KOVXU::InputMethodGuard guard;
    guard.disable(&combo);
    EXPECT_TRUE(guard.isDisabled());
    EXPECT_FALSE(AcceptsInputMethod(&combo));
    EXPECT_FALSE(combo.testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_TRUE(AcceptsInputMethod(&other));
    // Other queries still get the widget's own answers.
    QInputMethodQueryEvent both(Qt::ImEnabled | Qt::ImHints);
    QApplication::sendEvent(&combo, &both);
    EXPECT_FALSE(both.value(Qt::ImEnabled).toBool());
    EXPECT_EQ(both.value(Qt::ImHints), combo.inputMethodQuery(Qt::ImHints));

    guard.restore(&other);  // not the guarded widget: nothing changes
    EXPECT_FALSE(AcceptsInputMethod(&combo));
    guard.restore(&combo);
    EXPECT_FALSE(guard.isDisabled());
    EXPECT_TRUE(AcceptsInputMethod(&combo));
    EXPECT_TRUE(combo.testAttribute(Qt::WA_InputMethodEnabled));
}

}  // namespace
