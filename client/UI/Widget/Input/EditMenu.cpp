#include "client/UI/Widget/Input/EditMenu.h"

#include <QtWidgets/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTextEdit>

namespace KOVXU {

EditMenu CreateEditMenu(QTextEdit* edit, std::initializer_list<EditMenu::Entry> order)
{
    EditMenu m;
    m.menu = new QMenu(edit);
    m.copy = new QAction(QStringLiteral("复制"), m.menu);
    m.paste = new QAction(QStringLiteral("粘贴"), m.menu);
    m.cut = new QAction(QStringLiteral("剪切"), m.menu);
    m.clear = new QAction(QStringLiteral("清空"), m.menu);
    m.copy->setEnabled(false);
    m.cut->setEnabled(false);
    m.paste->setEnabled(false);
    for (EditMenu::Entry entry : order) {
        QAction* const actions[] = {m.copy, m.paste, m.cut, m.clear};
        m.menu->addAction(actions[entry]);
    }
    QObject::connect(edit, &QTextEdit::copyAvailable, m.copy, &QAction::setEnabled);
    QObject::connect(edit, &QTextEdit::copyAvailable, m.cut, &QAction::setEnabled);
    return m;
}

}  // namespace KOVXU
