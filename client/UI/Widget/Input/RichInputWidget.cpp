/*
 * Wires the tool buttons, the emotion picker, the send-key menu and the editor together and turns
 * their actions into signals for the owner. Keys pass eventFilter before the editor sees them, and
 * there they may send or use the clipboard; text changes run slot_TextChanged, which trims, counts
 * and renders emotion codes. Sending collects the text and first picture, checks them, emits and
 * then clears. Attachments are kept as paths, the picture's in the editor and the audio's and
 * video's here, and inserting or attaching one resets the others. RichInputServices must be
 * installed before a panel is built, since the constructor already reads settings from it.
 */
#include "client/UI/Widget/Input/RichInputWidget.h"

#include "client/UI/Base/XMessageBox.h"
#include "client/UI/Widget/Input/MsgFaceWidget.h"
#include "client/UI/Widget/Input/RichInputServices.h"
#include "client/UI/Widget/Input/ScreenCutDialog.h"
#include "client/UI/Widget/Input/VoiceRecordWidget.h"
#include "client/core/KovPathFunctions.h"
#include "client/core/KovTextFunctions.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QCursor>
#include <QtGui/QKeyEvent>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolTip>

namespace KOVXU {

namespace {

const QString kPanelTitle = QStringLiteral("提示");
const QString kHookIcon = QStringLiteral(":/Icon/Skins_1/Icon/icon_RightMenuHook.png");
// In GBK bytes; the counter shows half of it, 350.
constexpr int kByteLimit = 700;
// In bytes; a picture of exactly this size still passes, since the check on sending is for more.
constexpr qint64 kPictureLimit = 1048576;

QString SendButtonStyle()
{
    return QStringList{
        QStringLiteral(
            "#rBottomWidget #sendMsgToolButton:!enabled{color:gray;background:url(:/Broadcast/Skins_1/"
            "Icon/btn_SendLeftBgNEnabled.png)}"),
        QStringLiteral(
            "#rBottomWidget "
            "#sendMsgToolButton:enabled{background:url(:/Broadcast/Skins_1/Icon/btn_SendLeftBgNormal.png)}"),
        QStringLiteral(
            "#rBottomWidget "
            "#sendBtnDropdown:enabled{background:url(:/Broadcast/Skins_1/Icon/btn_SendRightBgNormal.png)}"),
        QStringLiteral("#rBottomWidget #sendBtnDropdown:!enabled{background:url(:/Broadcast/Skins_1/Icon/"
                       "btn_SendRightBgNEnabled.png)}")}
        .join(QStringLiteral("\t\t\t\t  "));
}

// The capture's file: the server time to the second, with a number added when a capture of the
// same second is already there (a second capture must not overwrite the first, which may still be
// on its way to the upload server).
QString CaptureFilePath(const QString& folder, const QDateTime& time)
{
    // With a base name X the candidates are X.jpg, X_1.jpg, X_2.jpg and so on, until one is free.
    const QString base = folder + time.toString(QStringLiteral("yyyyMMddhhmmss"));
    QString path = base + QStringLiteral(".jpg");
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = base + QStringLiteral("_%1.jpg").arg(n);
    return path;
}

}  // namespace

RichInputWidget::RichInputWidget(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
    // The send button's look comes from this sheet (the skin's leaves it white on white): every
    // input panel has it from the start, not only those whose sending was turned off and on.
    setStyleSheet(SendButtonStyle());
    send2meBox->hide();
    fileTsPushButton->hide();
    btSwitchType->hide();
    msgSetButton->hide();

    m_pFaceWidget = new MsgFaceWidget(this, 3);
    m_pFaceWidget->hide();
    connect(m_pFaceWidget, &MsgFaceWidget::signalSelectedFaceFile, this, &RichInputWidget::onInsertFace);
    connect(m_pFaceWidget, &MsgFaceWidget::signalSymbolText, this, &RichInputWidget::appendText);
    // Both connections carry the same message id. Qt calls them in the order they were made, so
    // the owner hears signalChartletLocalShow before signalSendEmojiFile and can match the two.
    connect(m_pFaceWidget, &MsgFaceWidget::signalChartlet, this, &RichInputWidget::signalChartletLocalShow);
    connect(m_pFaceWidget, &MsgFaceWidget::signalChartlet, this, &RichInputWidget::onInsertEmoji);

    RichInputServices* services = RichInputServices::instance();
    if (services->GetVideoFunctionOption() == 0)
        pushButtonVideo->hide();

    m_pSendKeyMenu = new QMenu(this);
    m_pEnterAction = new QAction(QStringLiteral("按Enter键发送消息"), m_pSendKeyMenu);
    m_pCtrlEnterAction = new QAction(QStringLiteral("按Ctrl+Enter键发送消息"), m_pSendKeyMenu);
    // Sets icons on both actions, so it has to come after they are created.
    setSendHook(services->GetShortCutKeyForMsg());
    m_pSendKeyMenu->addAction(m_pCtrlEnterAction);
    m_pSendKeyMenu->addAction(m_pEnterAction);

    m_pReceiveMenu = new QMenu(this);
    m_pReceiveMenu->addActions(
        {action_open, action_recvAndTi, action_recvNoTi, action_noTiBut, action_NoRecv});

    connect(m_pSendKeyMenu, &QMenu::triggered, this, &RichInputWidget::onSendMsgMethodMenu);
    connect(sendBtnDropdown, &QToolButton::clicked, this, &RichInputWidget::onsendBtnDropdownClicked);
    connect(textEdit, &QTextEdit::textChanged, this, &RichInputWidget::slot_TextChanged);
    connect(textEdit, &InputMsgTextEdit::signalHideFaceWidget, this, &RichInputWidget::HideFace);
    connect(textEdit, &InputMsgTextEdit::signalTextEditPressed, this, &RichInputWidget::hideFaceWidget);
    connect(textEdit, &InputMsgTextEdit::signalTransferFile, this, &RichInputWidget::slot_EmitTransferSignal);

    textEdit->installEventFilter(this);
    sendMsgToolButton->installEventFilter(this);
    msgButtonGroup0->installEventFilter(this);
    // A mouse press goes to the button under the pointer, and a filter on the group alone would
    // not see it; hence each child gets the filter too.
    for (QObject* child : msgButtonGroup0->children())
        child->installEventFilter(this);
}

RichInputWidget::~RichInputWidget()
{
    // The indicator was created without a parent, so nothing else deletes it with the panel.
    // Deleting is harmless when none is open, as the QPointer is then null.
    m_bClosing = true;
    delete m_pVoiceRecord;
}

VoiceRecordWidget* RichInputWidget::voiceRecordWidget() const
{
    return m_pVoiceRecord;
}

void RichInputWidget::onPressedVoiceRecordPushButton()
{
    // A second press while the indicator exists only shows it again; the running recording and its
    // path stay as they are.
    if (m_pVoiceRecord) {
        m_pVoiceRecord->show();
        return;
    }
    RichInputServices* services = RichInputServices::instance();
    if (!services->HasAudioInputDevice()) {
        XMessageBox::showMessage(this, kPanelTitle, QStringLiteral("请检测您的音频设备是否可用！"), 2);
        return;
    }
    m_pVoiceRecord = new VoiceRecordWidget(nullptr);
    // Places the indicator above the panel: one 60 pixels high starts 80 above the panel's top
    // edge and ends 20 above it.
    m_pVoiceRecord->move(mapToGlobal(QPoint(120, -m_pVoiceRecord->height() - 20)));
    m_pVoiceRecord->show();
    const QString folder = GetClientPath(kPathUserTemp, services->GetUserID());
    // The indicator stays up without a recording. The path is still empty, so the release removes
    // the indicator and emits nothing.
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    m_strVoiceRecordPath = folder + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")) +
                           QStringLiteral(".amr");
    m_pVoiceRecord->startRecord(m_strVoiceRecordPath);
}

void RichInputWidget::onReleasedVoiceRecordPushButton()
{
    // Also the way out when the press found no microphone and therefore created no indicator.
    if (!m_pVoiceRecord)
        return;
    m_pVoiceRecord->stopRecord();
    // The QPointer turns null here, which lets the next press start a new recording.
    delete m_pVoiceRecord;
    // Copied and cleared before the signal, so that a receiver that calls back finds the panel
    // already reset.
    const QString path = m_strVoiceRecordPath;
    m_strVoiceRecordPath.clear();
    if (!path.isEmpty())
        emit signalToSendedVoiceRecord(path, CreateUuidString());
}

void RichInputWidget::slot_toolButtonVoiceEnabled()
{
    voiceRecordPushButton->setEnabled(RichInputServices::instance()->HasAudioInputDevice());
}

void RichInputWidget::setSendHook(int shortCutKey)
{
    const bool enterSends = shortCutKey == 0;
    // An empty icon takes the hook away, so exactly one of the two entries is marked.
    m_pEnterAction->setIcon(enterSends ? QIcon(kHookIcon) : QIcon());
    m_pCtrlEnterAction->setIcon(enterSends ? QIcon() : QIcon(kHookIcon));
}

void RichInputWidget::hideFunctionButtons(bool all)
{
    if (all) {
        for (QPushButton* b :
             {pushButton_4, fileTsPushButton, voiceRecordPushButton, pushButtonVideo, pushButton_5})
            b->hide();
    }
    btSwitchType->hide();
    msgSetButton->hide();
    msgHistoryPushButton->hide();
}

QStringList RichInputWidget::getSendContent() const
{
    return textEdit->getSendContent();
}

void RichInputWidget::setMsgText(const QString& text)
{
    textEdit->setMsgText(text);
}

void RichInputWidget::setSendEnabled(bool enabled)
{
    sendMsgToolButton->setEnabled(enabled);
    sendBtnDropdown->setEnabled(enabled);
    setStyleSheet(SendButtonStyle());
}

void RichInputWidget::SetAudioEnable(bool enabled)
{
    // Shares its signal with SetVedioEnable; the flag alone does not say which button changed.
    voiceRecordPushButton->setEnabled(enabled);
    emit audioOrVoiceButtonChanged(enabled);
}

void RichInputWidget::SetVedioEnable(bool enabled)
{
    pushButtonVideo->setEnabled(enabled);
    emit audioOrVoiceButtonChanged(enabled);
}

void RichInputWidget::setToolButtonsEnabled(bool enabled)
{
    // Unlike setSendEnabled, this leaves the drop-down alone, so the send key can still be chosen
    // while the tools are disabled.
    for (QWidget* w : std::initializer_list<QWidget*>{pushButtonFace, pushButton_4, fileTsPushButton,
                                                      pushButtonVideo, voiceRecordPushButton, pushButton_5,
                                                      msgSetButton, sendMsgToolButton})
        w->setEnabled(enabled);
}

void RichInputWidget::insertPicture(const QString& path)
{
    textEdit->insertPicture(path, false);
    m_strAudioPath.clear();
    m_strVideoPath.clear();
}

void RichInputWidget::attachAudio(const QString& path)
{
    insertPicture(QStringLiteral("../Resources/Skins_1/Background/Dlg_AudioPic.png"));
    // Must follow insertPicture, which clears both attachment paths.
    m_strAudioPath = path;
    m_strVideoPath.clear();
    // The placeholder is not the message picture: with its path left here, GetAttachment would
    // report kind "0" instead of the audio.
    textEdit->m_strPicPath.clear();
}

void RichInputWidget::attachVideo(const QString& path)
{
    insertPicture(QStringLiteral("../Resources/Skins_1/Background/Dlg_VideoPic.png"));
    m_strVideoPath = path;
    m_strAudioPath.clear();
    // As in attachAudio, keeps the placeholder from being reported as the message picture.
    textEdit->m_strPicPath.clear();
}

void RichInputWidget::setShareInfo(const QString& text1, const QString& text2)
{
    m_strShareInfo1 = text1;
    m_strShareInfo2 = text2;
}

QStringList RichInputWidget::GetAttachment() const
{
    // The order decides when several are set: a picture path together with share texts gives "0"
    // and the picture.
    if (!textEdit->m_strPicPath.isEmpty())
        return {QStringLiteral("0"), textEdit->m_strPicPath};
    if (!m_strAudioPath.isEmpty())
        return {QStringLiteral("1"), m_strAudioPath};
    if (!m_strVideoPath.isEmpty())
        return {QStringLiteral("2"), m_strVideoPath};
    // The second text alone decides whether there is share information; a first text without it
    // counts as none.
    if (!m_strShareInfo2.isEmpty())
        return {QStringLiteral("3"), m_strShareInfo1, m_strShareInfo2};
    return {};
}

void RichInputWidget::hideFaceWidget()
{
    if (m_pFaceWidget->isVisible())
        m_pFaceWidget->hide();
}

void RichInputWidget::on_msgButtonGroup0_clicked(int id)
{
    // The button may be missing for an id, since keyPressEvent also calls this with a fixed
    // number; checked is then false.
    QAbstractButton* button = msgButtonGroup0->find(id);
    const bool checked = button && button->isChecked();
    RichInputServices* services = RichInputServices::instance();
    switch (id) {
        case 1:
            if (m_pFaceWidget->isVisible()) {
                m_pFaceWidget->hide();
            } else {
                // Global coordinates, because the picker is a window of its own. Its lower edge
                // meets the panel's top edge, 10 pixels in from the left.
                m_pFaceWidget->move(mapToGlobal(QPoint(0, 0)) + QPoint(10, -m_pFaceWidget->height()));
                m_pFaceWidget->show();
            }
            break;
        case 2:
            onSelectedLocalPic();
            break;
        case 4:
            // Asked at each click, so a device plugged in or pulled out since the panel was built
            // is taken into account.
            if (services->HasAudioInputDevice()) {
                emit signalClickInputWidgetButton(4, checked);
            } else {
                // Nothing records without the device: the button does not stay ticked as if it did.
                if (button)
                    button->setChecked(false);
                XMessageBox::showMessage(this, kPanelTitle, QStringLiteral("请检测您的音频设备是否可用！"),
                                         2);
            }
            break;
        case 5:
            if (services->HasVideoDevice()) {
                emit signalClickInputWidgetButton(5, checked);
            } else {
                if (button)
                    button->setChecked(false);
                XMessageBox::showMessage(this, kPanelTitle, QStringLiteral("请检测您的视频设备是否可用！"),
                                         2);
            }
            break;
        case 6:
            captureScreen();
            break;
        case 8:
            emit signalClickInputWidgetButton(8, checked);
            break;
        default:
            break;
    }
}

void RichInputWidget::onSelectedLocalPic()
{
    const QStringList chosen = RichInputServices::instance()->ShowPictureDialog();
    // Only the first chosen file is used. A cancelled dialog gives an empty path, which fails the
    // test below without a message.
    const QString path = chosen.value(0);
    // Compares these four spellings exactly: "a.JPG" is accepted, while "a.Jpg" and "a.jpeg" bring
    // up the message.
    const bool accepted = path.endsWith(QLatin1String(".jpg")) || path.endsWith(QLatin1String(".png")) ||
                          path.endsWith(QLatin1String(".JPG")) || path.endsWith(QLatin1String(".PNG"));
    if (!accepted) {
        if (!path.isEmpty())
            XMessageBox::showMessage(this, kPanelTitle,
                                     QStringLiteral("图片路径或图片格式非法，请重新选择！"), 1);
        if (!m_bClosing)
            textEdit->setFocus();
        return;
    }
    // Made absolute so that the path stays valid whatever the working directory is when the
    // message is sent.
    insertPicture(QFileInfo(path).absoluteFilePath());
}

void RichInputWidget::captureScreen()
{
    ScreenCutDialog dialog(this);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The editor gets the focus back whether the capture was accepted or cancelled.
    textEdit->setFocus();
    if (!accepted)
        return;
    RichInputServices* services = RichInputServices::instance();
    QString folder = GetClientPath(kPathUserTemp, services->GetUserID());
    if (folder.isEmpty())
        folder = QDir::tempPath() + QLatin1Char('/');  // no user folder before a login
    QDir().mkpath(folder);
    const QString path = CaptureFilePath(folder, services->ServerDateTime());
    // Saved first, since the editor is given a path and not the pixels; if saving fails, nothing
    // is inserted.
    if (dialog.cutPixmap().save(path, "JPG"))
        insertPicture(path);
}

void RichInputWidget::onInsertFace(const QString& path)
{
    textEdit->insertFaceImage(path);
    focusEditorFromPicker();
}

void RichInputWidget::focusEditorFromPicker()
{
    // The picker is a window of its own and the click on it made it the active window: focus
    // inside the chat window alone would leave the typed keys with the picker.
    textEdit->activateWindow();
    textEdit->setFocus();
}

void RichInputWidget::onInsertEmoji(const QString& messageId, const QString& name, const QString& path)
{
    emit signalSendEmojiFile(messageId, name, path);
}

void RichInputWidget::on_sendMsgToolButton_clicked()
{
    // Returns without a message and leaves the input in the editor.
    if (RichInputServices::instance()->IsOffline())
        return;
    const QStringList content = textEdit->getSendContent();
    QString text = content.value(0);
    // Line breaks typed after the last line (Return while Ctrl+Return sends) are not part of the
    // message: sent, they would end it with an empty line.
    while (!text.isEmpty() &&
           (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')) ||
            text.endsWith(QChar::LineSeparator) || text.endsWith(QChar::ParagraphSeparator)))
        text.chop(1);
    // One picture goes with a message; value gives an empty string when there is none.
    const QString picture = content.value(1);
    // An audio or video attachment lets a message without text through. trimmed serves only this
    // test: the text is sent with its spaces.
    if (m_strAudioPath.isEmpty() && m_strVideoPath.isEmpty() && picture.isEmpty() &&
        text.trimmed().isEmpty()) {
        QToolTip::showText(sendMsgToolButton->mapToGlobal(QPoint(0, 0)) + QPoint(-2, -59),
                           QStringLiteral("发送内容不能全为空白字符，\n请重新输入！"));
        textEdit->clear();
        return;
    }
    const QString messageId = CreateUuidString();
    const qint64 size = picture.isEmpty() ? 0 : QFileInfo(picture).size();
    // Stops before anything is cleared, so the user can replace the picture and keep the text.
    if (size > kPictureLimit) {
        XMessageBox::showMessage(this, kPanelTitle, QStringLiteral("文件大小超过1M，请重新选择！"), 1);
        return;
    }
    // Emitted before the clearing below, so a directly connected receiver can still read
    // GetAttachment, audioPath and videoPath.
    emit signalToSendedContent(messageId, text, picture);
    // Only the value 1 keeps the input; any other value clears it.
    if (m_iKeepContent != 1) {
        slotClearInsertedPic();
        textEdit->clear();
    }
}

void RichInputWidget::onSendMsgMethodMenu(QAction* action)
{
    // Anything but the Enter entry counts as Ctrl+Enter. The hook is moved first, then the choice
    // is stored.
    const int value = action == m_pEnterAction ? 0 : 1;
    setSendHook(value);
    RichInputServices::instance()->SetShortCutKeyForMsg(value);
}

void RichInputWidget::onsendBtnDropdownClicked()
{
    // Read again at each opening, because the setting is shared and another panel may have changed
    // it since.
    setSendHook(RichInputServices::instance()->GetShortCutKeyForMsg());
    m_pSendKeyMenu->exec(QCursor::pos());
}

void RichInputWidget::onChangedTextNum(int count)
{
    limitNumbelLabel->setText(QStringLiteral("%1/350").arg(count));
}

void RichInputWidget::trimToByteLimit(int bytes)
{
    // Deletes characters left of the cursor until the text is within the limit, in one pass: the
    // deletions change the text again, and that change is not handled a second time. The plain
    // characters to go are gathered into one selection and removed at once (a removal per
    // character lays the document out again each time); an emotion ends the selection, since it
    // counts as its code, which only the text after its removal tells.
    QTextCursor cursor = textEdit->textCursor();
    QTextDocument* document = textEdit->document();
    // Stops at the start of the document: text to the right of the cursor is never removed, even
    // if it is over the limit by itself.
    while (bytes > kByteLimit && !cursor.atStart()) {
        bool emotion = false;
        // For example, 705 bytes ending in two-byte characters: the excess goes 5, 3, 1, -1, so
        // three characters are selected and removed at once, and bytes becomes 700 - 1 = 699.
        int excess = bytes - kByteLimit;
        while (excess > 0 && !emotion && !cursor.atStart()) {
            const int end = cursor.position();
            // KeepAnchor leaves the right end of the selection in place while its left end moves
            // back, so the selection grows with each step.
            cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
            QString step;
            // One cursor step can cover two UTF-16 units, as with a surrogate pair; all of them
            // are collected so that the character is measured whole.
            for (int i = cursor.position(); i < end; ++i)
                step += document->characterAt(i);
            emotion = step.contains(QChar::ObjectReplacementCharacter);
            if (!emotion)
                excess -= GbkByteLength(step);
        }
        cursor.removeSelectedText();
        // The emotion was part of the removed selection. If the new count is still too high, the
        // outer loop starts another selection.
        if (emotion)
            bytes = GbkByteLength(textEdit->getMsgText());  // an emotion counts as its code
        else
            bytes = kByteLimit + excess;
    }
}

void RichInputWidget::slot_TextChanged()
{
    // Trimming and rendering change the document, which emits textChanged again from inside this
    // slot; the flag makes those nested calls return at once.
    if (m_inTextChange)
        return;
    m_inTextChange = true;
    QString text = textEdit->getMsgText();
    textEdit->refreshPictureState();
    int bytes = GbkByteLength(text);
    if (bytes > kByteLimit) {
        trimToByteLimit(bytes);
        // Everything is read again, since trimming may have removed the picture or stopped at the
        // document's start with the text still too long.
        text = textEdit->getMsgText();
        textEdit->refreshPictureState();
        bytes = GbkByteLength(text);
    }
    // Rounds up, so a single ASCII letter already counts: 5 bytes show as 3, and 700 as 350.
    onChangedTextNum((bytes + 1) / 2);
    if (textEdit->m_bHasBrackets && textEdit->m_bRenderOnChange)
        textEdit->renderEmotionCodes();
    // Switching m_bRenderOnChange off therefore holds back rendering for one change only; the next
    // one renders again.
    textEdit->m_bRenderOnChange = true;
    m_inTextChange = false;
}

void RichInputWidget::HideFace()
{
    textEdit->keepCursorAfterPicture();
    hideFaceWidget();
}

void RichInputWidget::appendText(const QString& text)
{
    textEdit->insertMsgText(text);
    // The cursor goes to the end of the whole text, even when the symbol was inserted in the
    // middle.
    textEdit->moveCursor(QTextCursor::End);
    focusEditorFromPicker();
}

void RichInputWidget::slot_EmitTransferSignal(const QStringList& files)
{
    if (!files.isEmpty())
        emit signalTransfer(files);
}

void RichInputWidget::slotClearInsertedPic()
{
    // Drops the editor's content state and both attachment paths; the share texts stay until
    // setShareInfo replaces them.
    textEdit->clearAll();
    m_strAudioPath.clear();
    m_strVideoPath.clear();
    textEdit->setFocus();
}

bool RichInputWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // The face button is spared: hiding the picker on its press would let the click that
        // follows find it hidden and open it again.
        if (watched != pushButtonFace)
            hideFaceWidget();
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    if (key->key() == Qt::Key_Return) {
        // Read at each key press, so a choice made in the menu applies at once.
        const bool enterSends = RichInputServices::instance()->GetShortCutKeyForMsg() == 0;
        // True when the key matches the setting: Enter sends (true) without Ctrl (true), or
        // Ctrl+Enter sends (false) with Ctrl held (false). The two mixed cases go on below and do
        // not send.
        if (enterSends == !ctrl) {
            // A blocked panel still swallows the key, so no line break appears in place of the
            // sending.
            if (!m_bSendBlocked)
                on_sendMsgToolButton_clicked();
            return true;
        }
        // Ctrl+Return makes the line break while Enter sends. In the other mode a plain Return
        // passes through to the editor, which breaks the line itself.
        if (enterSends && ctrl)
            textEdit->textCursor().insertHtml(QStringLiteral("<br>"));
        return QWidget::eventFilter(watched, event);
    }
    if (ctrl && key->key() == Qt::Key_V) {
        // Returning true keeps the key from the editor, whose built-in paste would otherwise run
        // as well. The same holds for copy and cut below.
        textEdit->pasteFromClipboard();
        return true;
    }
    if (ctrl && key->key() == Qt::Key_C) {
        // The argument tells the two uses apart: 1 for copying here, 0 for cutting below.
        textEdit->copyToClipboard(1);
        return true;
    }
    if (ctrl && key->key() == Qt::Key_X) {
        textEdit->copyToClipboard(0);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void RichInputWidget::keyPressEvent(QKeyEvent* event)
{
    QWidget::keyPressEvent(event);
    // F4 takes the same path as the capture button. It arrives here only if the focused child did
    // not accept the key, as Qt then passes it up to the parent.
    if (event->key() == Qt::Key_F4)
        on_msgButtonGroup0_clicked(6);
}

void RichInputWidget::resizeEvent(QResizeEvent* event)
{
    // The picker was placed from the panel's position on opening and does not follow it, so it is
    // closed rather than left in the wrong place.
    hideFaceWidget();
    QWidget::resizeEvent(event);
}

}  // namespace KOVXU
