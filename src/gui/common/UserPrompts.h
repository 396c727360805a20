#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

namespace tw {

// Everything the launcher asks of the operator through a dialog. The main window talks to the
// operator only through this, so tests can answer instead of a person.
class UserPrompts {
public:
    virtual ~UserPrompts() = default;
    // A message box with one OK button.
    virtual void message(QWidget* parent, const QString& title, const QString& text,
                         QMessageBox::Icon icon) = 0;
    // A folder chosen by the operator, or an empty string when cancelled.
    virtual QString chooseFolder(QWidget* parent, const QString& prompt) = 0;
    // A question with Yes and No buttons, No the default; true when the operator chose Yes.
    virtual bool ask(QWidget* parent, const QString& title, const QString& text) = 0;
    // A question answered by one of `choices` (a button each) or Cancel, the default: the index of
    // the choice, or -1 for Cancel.
    virtual int choose(QWidget* parent, const QString& title, const QString& text,
                       const QStringList& choices) = 0;
};

// The real dialogs.
class DialogPrompts final : public UserPrompts {
public:
    void message(QWidget* parent, const QString& title, const QString& text, QMessageBox::Icon icon) override;
    QString chooseFolder(QWidget* parent, const QString& prompt) override;
    bool ask(QWidget* parent, const QString& title, const QString& text) override;
    int choose(QWidget* parent, const QString& title, const QString& text,
               const QStringList& choices) override;
};

} // namespace tw
