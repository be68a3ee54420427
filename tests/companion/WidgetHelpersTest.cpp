// The companion's text and widget helpers.
#include "companion/WidgetHelpers.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtGui/QValidator>
#include <QtWidgets/QWidget>

#include <cstdint>

namespace {

TEST(CompanionHelpers, ByteSizesCutTheirDecimalsFromTheLongDivision)
{
    struct Case
    {
        qint64 bytes;
        int digits;
        const char* text;
    };
    const Case cases[] = {
        {100, 2, "100B"},
        {1024, 1, "1K"},
        {1536, 1, "1.5K"},
        {1536, 2, "1.5K"},
        {1310720, 2, "1.25M"},
        {1310720, 1, "1.2M"},
        {int64_t(1) << 52, 0, "4096T"},
        {int64_t(1) << 40, 3, "1T"},
        {-5000, 2, "-5000B"},
        {1023, 3, "1023B"},
        {3 * 1024 * 1024 + 1023 * 1024, 3, "3.99M"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(companion::formatByteSize(c.bytes, c.digits).toStdString(), c.text)
            << c.bytes << " " << c.digits;
}

TEST(CompanionHelpers, CaptureAllCollectsEveryMatchAndMovesPastEmptyOnes)
{
    EXPECT_EQ(companion::captureAll("x1y22z333", "[0-9]+", 0), QStringList({"1", "22", "333"}));
    EXPECT_EQ(companion::captureAll("a=1;b=22", "([a-z])=([0-9]+)", 2), QStringList({"1", "22"}));
    EXPECT_TRUE(companion::captureAll("abc", "[0-9]+", 0).isEmpty());
    // A pattern that matches the empty string ends: one empty match per position, the digit once.
    EXPECT_EQ(companion::captureAll("a1", "[0-9]*", 0), QStringList({"", "1", ""}));
}

TEST(CompanionHelpers, DigitValidatorIsSharedAndTakesDigitsOnly)
{
    QValidator* validator = companion::digitValidator();
    EXPECT_EQ(validator, companion::digitValidator());
    QString good = "0123";
    QString bad = "12a";
    int pos = 0;
    EXPECT_EQ(validator->validate(good, pos), QValidator::Acceptable);
    EXPECT_EQ(validator->validate(bad, pos), QValidator::Invalid);
}

TEST(CompanionHelpers, StyleSheetComesFromTheProgramFolderOrStaysAsItWas)
{
    QWidget widget;
    widget.setStyleSheet("QWidget{color:red;}");
    companion::loadStyleSheet(&widget, "companion-missing.css", false);
    EXPECT_EQ(widget.styleSheet(), "QWidget{color:red;}");

    const QString name = "companion-helpers-test.css";
    QFile file(QCoreApplication::applicationDirPath() + "/" + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("QLabel{color:blue;}");
    file.close();
    companion::loadStyleSheet(&widget, name, true);
    EXPECT_EQ(widget.styleSheet(), "QWidget{color:red;}QLabel{color:blue;}");
    companion::loadStyleSheet(&widget, name, false);
    EXPECT_EQ(widget.styleSheet(), "QLabel{color:blue;}");
    file.remove();
}

}  // namespace
