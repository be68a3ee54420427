#include "client/UI/Dialog/UserHeadPicDlg.h"

#include "client/UI/Base/XMessageBox.h"
#include "client/UI/Dialog/ui_UserHeadPicDlg.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovPictureFunctions.h"
#include "client/core/KovTextFunctions.h"
#include "client/core/desktop/KovFileDialog.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtXml/QDomDocument>

namespace KOVXU {

namespace {

const int kPortraitColumns = 7;

UserHeadPicDlg::PictureChooser& Chooser()
{
    static UserHeadPicDlg::PictureChooser chooser;
    return chooser;
}

QMap<int32_t, QString>& PortraitTable(bool group)
{
    static QMap<int32_t, QString> personal;
    static QMap<int32_t, QString> groups;
    return group ? groups : personal;
}

QString NodeText(const QDomNode& node)
{
    return node.isElement() ? node.toElement().text() : node.nodeValue();
}

// Reads the entries of a portrait list file into table; false when the file cannot be read or is
// not well-formed.
bool LoadPortraitList(const QString& path, QMap<int32_t, QString>& table)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDomDocument document;
    if (!document.setContent(&file))
        return false;
    const QDomNodeList tags = document.elementsByTagName(QStringLiteral("tag"));
    for (int i = 0; i < tags.count(); ++i) {
        const QDomNodeList children = tags.at(i).childNodes();
        if (children.count() != 2)
            continue;
        // Text that is not a number counts as 0.
        const int32_t order = NodeText(children.at(0)).trimmed().toInt();
        table.insert(order, NodeText(children.at(1)).trimmed());
    }
    return true;
}

// The cut's file in the temporary folder: named after the server time, with a number added when a
// file of that name is there already, so a cut never overwrites an earlier one that its receiver
// may still be using.
QString CutFilePath()
{
    QDateTime now = GetServerDateTime();
    if (!now.isValid())
        now = QDateTime::currentDateTime();
    const QString base = QDir::tempPath() + QLatin1Char('/') + now.toString(QStringLiteral("MMddhhmmss"));
    QString path = base + QStringLiteral(".jpg");
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = base + QStringLiteral("_%1.jpg").arg(n);
    return path;
}

}  // namespace

void UserHeadPicDlg::setPictureChooser(PictureChooser chooser)
{
    Chooser() = std::move(chooser);
}

const QMap<int32_t, QString>& UserHeadPicDlg::portraitTable(bool groupPortraits)
{
    QMap<int32_t, QString>& table = PortraitTable(groupPortraits);
    if (table.isEmpty()) {
        const QString list = groupPortraits
                                 ? QStringLiteral("../Resources/Face/GrpPortrait/GrpPortrait.xml")
                                 : QStringLiteral("../Resources/Face/FriendPortrait/FriendPortrait.xml");
        QMap<int32_t, QString> loaded;
        if (LoadPortraitList(list, loaded))
            table = loaded;
    }
    return table;
}

void UserHeadPicDlg::clearPortraitTables()
{
    PortraitTable(false).clear();
    PortraitTable(true).clear();
}

UserHeadPicDlg::UserHeadPicDlg(QWidget* parent, bool groupPortraits)
    : BDialog(parent, true), m_ui(new Ui::UserHeadPicDlg), m_groupPortraits(groupPortraits)
{
    m_ui->setupUi(mWorkWidget);
    setWindowTitle(QStringLiteral("更换头像"), QStringLiteral(":/Icon/Skins_1/Icon/friendPro.png"));
    setMinButtonHidden(true);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setFixedSize(520, 450);
    fillPortraitTable();
    m_ui->rightVLayout_1->setAlignment(m_ui->smallHeadPicLabel, Qt::AlignTop | Qt::AlignHCenter);
    m_ui->rightVLayout_2->setAlignment(m_ui->bigHeadPicLabel, Qt::AlignTop | Qt::AlignHCenter);
    m_sysHeadPicPath.clear();
    m_sysHeadPicId.clear();
    connect(m_ui->localPicButton, &QPushButton::clicked, this, &UserHeadPicDlg::onSeletedLocalPic);
    connect(m_ui->cutImageLabel, &ImageCutLabel::signalCurrentPixmap, this, &UserHeadPicDlg::onSetCutPixmap);
    connect(m_ui->tableWidget, &QTableWidget::itemClicked, this, &UserHeadPicDlg::onSetSysHeadPic);
    connect(m_ui->dlgBottomButtonGroup, &Q3ButtonGroup::clicked, this,
            &UserHeadPicDlg::onDlgBottomButtonGroupClicked);
    m_ui->backWidget->setStyleSheet(QStringLiteral(
        "#backWidget{background:url(../Resources/Skins_1/Background/bg_ChangePicTips.png) no-repeat;}"));
}

UserHeadPicDlg::~UserHeadPicDlg()
{
    delete m_ui;
}

void UserHeadPicDlg::fillPortraitTable()
{
    const QMap<int32_t, QString>& table = portraitTable(m_groupPortraits);
    const int n = table.size();
    if (n == 0)
        return;
    QTableWidget* grid = m_ui->tableWidget;
    grid->setColumnCount(kPortraitColumns);
    grid->setRowCount((n + kPortraitColumns - 1) / kPortraitColumns);
    int index = 0;
    for (auto it = table.constBegin(); it != table.constEnd(); ++it, ++index) {
        const int row = index / kPortraitColumns;
        const int column = index % kPortraitColumns;
        auto* item = new QTableWidgetItem(QIcon(it.value()), QString());
        item->setData(Qt::UserRole, it.value());
        item->setData(Qt::UserRole + 1, QFileInfo(it.value()).fileName());
        grid->setItem(row, column, item);
        grid->setColumnWidth(column, 50);
        grid->setRowHeight(row, 48);
    }
}

void UserHeadPicDlg::setIconTabTitles()
{
    m_ui->tabWidget->setTabText(0, QStringLiteral("自定义图标"));
    m_ui->tabWidget->setTabText(1, QStringLiteral("系统图标"));
}

void UserHeadPicDlg::showPreviews(const QPixmap& picture)
{
    m_ui->smallHeadPicLabel->setPixmap(picture.scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_ui->bigHeadPicLabel->setPixmap(picture.scaled(100, 100, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void UserHeadPicDlg::setCurrentHeadPic(const QString& path, bool personal)
{
    QPixmap picture;
    if (QFileInfo(path).isFile()) {
        LoadPixmapByFormat(path, picture);
    } else {
        picture.load(GetClientPath(kPathSkinBackground) + (personal
                                                               ? QStringLiteral("Friend_DefaultHead_0.png")
                                                               : QStringLiteral("FGroup_DefaultHead_0.png")));
    }
    showPreviews(picture);
}

void UserHeadPicDlg::onSeletedLocalPic()
{
    const QStringList chosen = Chooser() ? Chooser()() : ShowFileDialog(2);
    const QString path = chosen.isEmpty() ? QString() : chosen.first();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    const QSize area = m_ui->backWidget->size();
    ImageCutLabel* cut = m_ui->cutImageLabel;
    cut->setAutoFillBackground(true);
    QPalette palette = cut->palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 255, 255));
    cut->setPalette(palette);
    const QString format = GetImageFormat(path);
    if (format.isEmpty()) {
        XMessageBox::showMessage(this, QStringLiteral("提示"), QStringLiteral("图片格式不正确!"), 2);
        return;
    }
    QImage image;
    image.load(path, format.toLatin1().constData());
    cut->setCutPixmap(QPixmap::fromImage(image), area);
    m_ui->backWidget->setStyleSheet(QStringLiteral("#backWidget{background:none;background-color:White;}"));
}

void UserHeadPicDlg::onSetCutPixmap(const QPixmap& _px)
{
    showPreviews(_px);
    m_cutPixmap = _px.scaled(100, 100, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_sysHeadPicPath.clear();
    m_sysHeadPicId.clear();
}

void UserHeadPicDlg::onSetSysHeadPic(QTableWidgetItem* _item)
{
    if (!_item)
        return;
    const QString path = _item->data(Qt::UserRole).toString();
    if (!path.isEmpty()) {
        QPixmap picture;
        LoadHeadPixmap(path, picture, kHeadFriend);
        showPreviews(picture);
    }
    m_sysHeadPicPath = path;
    m_sysHeadPicId = _item->data(Qt::UserRole + 1).toString();
}

void UserHeadPicDlg::onDlgBottomButtonGroupClicked(int _buttonID)
{
    if (_buttonID == 0) {
        hide();
        if (!m_sysHeadPicPath.isEmpty()) {
            emit signalCurrentSelectedHeadPic(m_sysHeadPicPath, m_sysHeadPicId);
        } else {
            const QString path = CutFilePath();
            if (!m_cutPixmap.isNull() && m_cutPixmap.save(path))
                emit signalCurrentSelectedHeadPic(path, QString());
        }
        close();
    } else if (_buttonID == 1) {
        close();
    }
}

}  // namespace KOVXU
