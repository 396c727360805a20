#pragma once
// What the desktop's tray host really holds, asked of the X server directly: the window behind a
// shown tray icon, whether the host has taken it in, and the picture it shows.

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <xcb/xcb.h>

namespace tw::test {

// The window Qt creates for a shown tray icon; null while no icon is shown.
inline QWidget* trayIconWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qstrcmp(widget->metaObject()->className(), "QSystemTrayIconSys") == 0)
            return widget;
    }
    return nullptr;
}

// Whether the tray host has reparented the icon's window into itself and shows it.
inline bool embeddedInTrayHost(const QWidget* iconWindow) {
    if (!iconWindow)
        return false;
    const auto window = static_cast<xcb_window_t>(iconWindow->winId());
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    bool embedded = false;
    if (xcb_connection_has_error(connection) == 0) {
        auto* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
        auto* attributes = xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, window), nullptr);
        embedded = tree && attributes && tree->parent != tree->root &&
                   attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(tree);
        std::free(attributes);
    }
    xcb_disconnect(connection);
    return embedded;
}

// The picture on screen in the middle of the icon's window.
inline QRgb trayIconCentrePixel(const QWidget* iconWindow) {
    const QImage shot = iconWindow->screen()->grabWindow(iconWindow->winId()).toImage();
    return shot.isNull() ? QRgb{} : shot.pixel(shot.width() / 2, shot.height() / 2);
}

// Clicks the icon through the X server as a pointer would (button 1 left, 3 right); false when
// the click could not be sent.
inline bool clickTrayIcon(const QWidget* iconWindow, int button, int clicks = 1) {
    if (!iconWindow)
        return false;
    // a click soon after the last one at the same spot would be taken as its second half
    static QElapsedTimer sinceLastClick;
    if (sinceLastClick.isValid())
        QTest::qWait(std::max<qint64>(0, QApplication::doubleClickInterval() - sinceLastClick.elapsed()));
    const auto restart = qScopeGuard([] { sinceLastClick.start(); });
    const QRect inside = iconWindow->rect().adjusted(0, 0, -1, -1);
    return QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("mousemove"), QStringLiteral("--window"),
                              QString::number(iconWindow->winId()), QString::number(inside.center().x()),
                              QString::number(inside.center().y()), QStringLiteral("click"),
                              QStringLiteral("--repeat"), QString::number(clicks),
                              QString::number(button)}) == 0;
}

} // namespace tw::test
