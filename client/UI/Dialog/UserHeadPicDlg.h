// The avatar chooser: the user picks a new head picture for the own account (or a new icon for a
// group), either one of the system portraits that ship with the program or a square cut out of a
// picture file of the user's own, sees it as a 40x40 and a 100x100 preview and, on OK, hands the
// choice to the opener through signalCurrentSelectedHeadPic. It uploads and stores nothing
// itself; a cut is saved as a JPEG file in the system's temporary folder for the opener to use.
//
// The opener creates it with new, calls setCurrentHeadPic, connects the signal and shows it; the
// dialog deletes itself when it closes. The portrait tables are read from their list files once
// per process and kept.
#pragma once

#include "client/UI/Base/BDialog.h"

#include <QtCore/QMap>
#include <QtCore/QStringList>
#include <QtGui/QPixmap>

#include <cstdint>
#include <functional>

class QTableWidgetItem;

namespace Ui {
class UserHeadPicDlg;
}

namespace KOVXU {

class UserHeadPicDlg : public BDialog
{
    Q_OBJECT
public:
    // groupPortraits picks the group portraits and their list file instead of the personal ones.
    UserHeadPicDlg(QWidget* parent, bool groupPortraits);
    ~UserHeadPicDlg() override;

    // Shows the current picture (the kind's default picture when no file is at path) in both
    // previews; it does not count as a choice.
    void setCurrentHeadPic(const QString& path, bool personal);
    // Group wording of the two tabs.
    void setIconTabTitles();

    // How the user picks a local picture: the paths chosen, empty when cancelled. The default is
    // the program's picture dialog ("选择图片"); tests set their own, null restores the default.
    using PictureChooser = std::function<QStringList()>;
    static void setPictureChooser(PictureChooser chooser);
    // The portrait table of a kind (order number to picture path), loading its list file when it
    // is empty. The file is relative to the current folder.
    static const QMap<int32_t, QString>& portraitTable(bool groupPortraits);
    // Forgets both tables, so that the next dialog reads its list file again (tests).
    static void clearPortraitTables();

    // The form, for the opener's style and for tests.
    Ui::UserHeadPicDlg* form() const { return m_ui; }

signals:
    // The choice: a system portrait's path and file name, or a saved cut's path and an empty id.
    void signalCurrentSelectedHeadPic(const QString& _picPath, const QString& _headPicID = QString());

public slots:
    void onSeletedLocalPic();
    void onSetCutPixmap(const QPixmap& _px);
    void onSetSysHeadPic(QTableWidgetItem* _item);
    void onDlgBottomButtonGroupClicked(int _buttonID);

private:
    void fillPortraitTable();
    void showPreviews(const QPixmap& picture);

    Ui::UserHeadPicDlg* m_ui;
    QString m_sysHeadPicPath;
    QString m_sysHeadPicId;
    QPixmap m_cutPixmap;
    bool m_groupPortraits;
};

}  // namespace KOVXU
