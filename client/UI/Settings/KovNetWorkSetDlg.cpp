/*
 * Moves the proxy choice between the settings store and the form. The constructor loads the stored
 * type, and each change of the combo box row empties the edits and, for the HTTP row, refills them
 * from the store. Nothing is written until the confirming button passes its checks; then type and
 * record are set, the store is written and the dialog accepts.
 */
#include "client/UI/Settings/KovNetWorkSetDlg.h"

#include "client/UI/Base/XMessageBox.h"
#include "client/db/KovSetting.h"

#include <QtWidgets/QListView>

namespace KOVXU {

namespace {

// Combo box rows and stored types are separate numberings: the browser choice is row 2 but is
// stored as 4, so a value must be mapped when it crosses over.
enum { kItemNone = 0, kItemHttp = 1, kItemBrowser = 2 };
enum { kTypeNone = 0, kTypeHttp = 1, kTypeBrowser = 4 };

}  // namespace

KovNetWorkSetDlg::KovNetWorkSetDlg(QWidget* parent) : BDialog(parent, true)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setupUi(mWorkWidget);
    typeComboBox->setView(new QListView(typeComboBox));
    pushButtonTest->hide();
    setTitle(QStringLiteral("网络设置"));
    resize(345, 266);
    connect(typeComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &KovNetWorkSetDlg::onTypeComboBoxIndexChanged);
    connect(dlgBottomButtonGroup, &Q3ButtonGroup::clicked, this,
            &KovNetWorkSetDlg::onDlgBottomButtonGroupClicked);
    loadSettings();
}

void KovNetWorkSetDlg::loadSettings()
{
    switch (KovSetting::GetInstance()->GetProxyType()) {
        case kTypeNone:
            // Setting the row that is already current emits no signal, so showRecord is called
            // directly as well. When the row does change it runs twice, with the same result.
            typeComboBox->setCurrentIndex(kItemNone);
            showRecord(false);
            break;
        case kTypeBrowser:
            typeComboBox->setCurrentIndex(kItemBrowser);
            showRecord(false);
            break;
        case kTypeHttp:
            typeComboBox->setCurrentIndex(kItemHttp);
            showRecord(true);
            break;
        default:
            break;
    }
}

void KovNetWorkSetDlg::showRecord(bool http)
{
    // Clearing comes first in both modes, so leaving the HTTP row and returning drops unsaved
    // typing and brings back the stored record.
    for (QLineEdit* e : {addressEdit, portEdit, usernameEdit, passwordEdit}) {
        e->setEnabled(http);
        e->clear();
    }
    if (!http)
        return;
    ProxyInfo info;
    KovSetting::GetInstance()->GetProxyInfo(info);
    addressEdit->setText(ProxyInfoText(info.server));
    // No port stored yet (0) shows an empty field: a "0" would stay in front of what is typed.
    if (info.port > 0)
        portEdit->setText(QString::number(info.port));
    usernameEdit->setText(ProxyInfoText(info.userName));
    passwordEdit->setText(ProxyInfoText(info.password));
    // The record's copy of the password goes as soon as it is shown.
    memset(info.password, 0, sizeof info.password);
}

void KovNetWorkSetDlg::onTypeComboBoxIndexChanged(int index)
{
    showRecord(index == kItemHttp);
}

void KovNetWorkSetDlg::onDlgBottomButtonGroupClicked(int id)
{
    // Button id 1 cancels without touching the store, 0 confirms, and other ids do nothing.
    if (id == 1) {
        reject();
        return;
    }
    if (id != 0)
        return;
    KovSetting* store = KovSetting::GetInstance();
    switch (typeComboBox->currentIndex()) {
        case kItemNone:
            store->SetProxyType(kTypeNone);
            break;
        // The braces limit info to this case; without them the later labels could jump past its
        // initialisation.
        case kItemHttp: {
            // Checked before the first setter, so a refused form leaves the stored type and record
            // as they were and the dialog open.
            if (addressEdit->text().isEmpty() || portEdit->text().isEmpty()) {
                XMessageBox::showMessage(this, QStringLiteral("提示"),
                                         QStringLiteral("http代理地址和端口不能为空"), 1);
                return;
            }
            store->SetProxyType(kTypeHttp);
            ProxyInfo info;
            ProxyInfoSetText(info.server, addressEdit->text());
            info.port = portEdit->text().toInt();  // 0 when the text is no number
            ProxyInfoSetText(info.userName, usernameEdit->text());
            ProxyInfoSetText(info.password, passwordEdit->text());
            store->SetProxyInfo(info);
            // Must follow SetProxyInfo, which still needs the password.
            memset(info.password, 0, sizeof info.password);
            break;
        }
        case kItemBrowser:
            store->SetProxyType(kTypeBrowser);
            break;
        default:
            break;
    }
    store->WriteAllSetting2DB();
    passwordEdit->clear();
    accept();
}

}  // namespace KOVXU
