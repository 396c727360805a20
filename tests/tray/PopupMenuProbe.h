#pragma once
// Watches for a popup menu to open (it runs its own event loop, so the test cannot wait for it to
// return first), notes what it shows and then picks an item with the keyboard or closes it.

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>

namespace tw::test {

class PopupMenuProbe final : public QObject {
public:
    // `pick`: object name of the item to choose; empty closes the menu without a choice.
    explicit PopupMenuProbe(QString pick = {})
        : m_pick(std::move(pick)) {
        connect(&m_watch, &QTimer::timeout, this, &PopupMenuProbe::look);
        m_watch.start(0);
    }

    // Runs while the menu is open, before the pick.
    std::function<void()> whileOpen;

    QMenu* menu = nullptr;
    QPoint pointer;    // where the pointer was when the menu was found open
    QStringList items; // captions in order, "-" for a separator

private:
    void look() {
        auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!open)
            return;
        m_watch.stop();
        menu = open;
        pointer = QCursor::pos();
        for (const QAction* action : open->actions())
            items << (action->isSeparator() ? QStringLiteral("-") : action->text());
        if (whileOpen)
            whileOpen();
        QAction* chosen = nullptr;
        for (QAction* action : open->actions())
            if (!m_pick.isEmpty() && action->objectName() == m_pick)
                chosen = action;
        if (chosen) {
            open->setActiveAction(chosen);
            QTest::keyClick(open, Qt::Key_Return);
        } else {
            QTest::keyClick(open, Qt::Key_Escape);
        }
    }

    QString m_pick;
    QTimer m_watch;
};

} // namespace tw::test
