// The what's-new slides: four picture pages paged with previous and next (never wrapping), four
// dots marking the page shown. Deleted when closed.
#pragma once

#include "client/UI/Base/BDialog.h"
#include "client/UI/Dialog/ui_NewCharacteristicsDlg.h"

namespace KOVXU {

class NewCharacteristicsDlg : public BDialog, public Ui::NewCharacteristicsDlg
{
    Q_OBJECT
public:
    explicit NewCharacteristicsDlg(QWidget* parent = nullptr);

public slots:
    void SlotPrePageButtonClicked();
    void SlotNextPageButtonClicked();

private:
    void showPage(int page);
};

}  // namespace KOVXU
