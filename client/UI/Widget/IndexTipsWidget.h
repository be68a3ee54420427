// The person card that pops up over a head picture: head, name, account id in parentheses and the
// signature. One card exists for the process; owners fill it, place it beside their window, show
// and hide it.
#pragma once

#include "client/UI/Widget/ui_IndexTipsWidget.h"

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

namespace KOVXU {

class IndexTipsWidget : public QWidget, public Ui::IndexTipsWidget
{
    Q_OBJECT
public:
    // The card, created on the first call.
    static IndexTipsWidget* instance();
    ~IndexTipsWidget() override;

    // Head picture path, name, signature, account id; further items are ignored, fewer than four
    // change nothing. The signature is shown literally.
    void setTipData(const QStringList& data);

private:
    explicit IndexTipsWidget(QWidget* parent = nullptr);
};

}  // namespace KOVXU
