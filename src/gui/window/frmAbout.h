#pragma once

#include <QDialog>

namespace tw {

// The About window: a fixed-size, modeless tool window with the About text.
class frmAbout final : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace tw
