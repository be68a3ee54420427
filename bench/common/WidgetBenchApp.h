// The application of the benchmarks that build the program's widgets: the offscreen platform when
// no display is set, and the program folder as the current folder, since the view and the emotion
// table name their files relative to it. Ready() says whether the emotion table could be read
// (it cannot outside the build tree) and prints why not.
#pragma once

#include "client/UI/Base/MsgListWidget/MsgTextHelpers.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <cstdlib>

namespace benchsupport {

class WidgetBenchApp
{
public:
    WidgetBenchApp(int& argc, char** argv) : m_platform(ChoosePlatform()), m_app(argc, argv)
    {
        QDir::setCurrent(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin"));
    }

    bool Ready() const
    {
        if (!GetEmotionTable().isEmpty())
            return true;
        std::fprintf(stderr, "no emotion table: run the benchmark from the build tree\n");
        return false;
    }

private:
    static bool ChoosePlatform()
    {
        if (!std::getenv("DISPLAY"))
            setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return true;
    }

    bool m_platform;
    QApplication m_app;
};

}  // namespace benchsupport
