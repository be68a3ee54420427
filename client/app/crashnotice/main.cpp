// mirel-crash-notice: started by the crash handler of the main program once its report is written,
// so that the message box comes from a sound process. It shows the crash message with where the
// report was written (its argument; without one, no report could be written) and ends.
#include <QtCore/QDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QString text = QString::fromUtf8("非常抱歉，Mirel主进程发生异常，即将退出！");
    if (argc > 1 && argv[1][0])
        text += QString::fromUtf8("\n异常报告已保存在：") +
                QDir::toNativeSeparators(QString::fromLocal8Bit(argv[1]));
    else
        text += QString::fromUtf8("\n异常报告未能保存。");
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8("错误"), text, QMessageBox::Ok);
    box.exec();
    return 0;
}
