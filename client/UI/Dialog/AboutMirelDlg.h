// The about window of the main menu: the product mark, the program's version, the operator's
// ownership line and the licence text, with an OK button that closes it. It deletes itself when
// it closes.
#pragma once

#include "client/UI/Base/BDialog.h"

namespace Ui {
class AboutMirelDlg;
}

namespace KOVXU {

class AboutMirelDlg : public BDialog
{
    Q_OBJECT
public:
    explicit AboutMirelDlg(QWidget* parent = nullptr);
    ~AboutMirelDlg() override;

    Ui::AboutMirelDlg* form() const { return ui_; }

public slots:
    void on_pushButtonOk_clicked();

private:
    Ui::AboutMirelDlg* ui_;
};

}  // namespace KOVXU
