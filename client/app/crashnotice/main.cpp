// mirel-crash-notice: started by the crash handler of the main program once its report is written,
// so that the message box comes from a sound process. It shows the crash message and ends.
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8("错误"),
                    QString::fromUtf8("非常抱歉，Mirel主进程发生异常，即将退出！"), QMessageBox::Ok);
    box.exec();
    return 0;
}
