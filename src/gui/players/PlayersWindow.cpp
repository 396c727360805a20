/*
 * Builds the Players window: two flat, read-only tree lists made by listOf, Kick and Ban as
 * context-menu actions on the players list, and Refresh and Close buttons. showPlayers and
 * showRules replace the lists' contents; showPlayers keeps the selection by player name. Kick and
 * Ban read the selected player and emit requests, and Ban first asks through UserPrompts. Show and
 * hide events emit shownChanged, and showWindow also emits refreshRequested.
 */
#include "gui/players/PlayersWindow.h"

#include "gui/common/UserPrompts.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tw {

namespace {

// Makes a flat, single-selection, non-editable list whose first column stretches while the other
// columns keep their own width.
QTreeWidget* listOf(const QString& name, const QStringList& columns, QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setHeaderLabels(columns);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    return list;
}

} // namespace

QString connectedTimeText(double seconds) {
    // Fractions are dropped, and negative or NaN input counts as 0, so -5 gives "0:00:00".
    const qint64 whole = seconds > 0 ? qint64(seconds) : 0;
    // Hours are neither padded nor wrapped: 3723.9 seconds gives "1:02:03", and 90000 gives
    // "25:00:00".
    return QStringLiteral("%1:%2:%3")
        .arg(whole / 3600)
        .arg(whole / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 60, 2, 10, QLatin1Char('0'));
}

PlayersWindow::PlayersWindow(UserPrompts& prompts, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_prompts(prompts) {
    setObjectName(QStringLiteral("frmPlayers"));
    setWindowTitle(QStringLiteral("Players"));

    m_players = listOf(QStringLiteral("lstPlayers"),
                       {QStringLiteral("Name"), QStringLiteral("Score"), QStringLiteral("Time")}, this);
    m_players->setAccessibleName(QStringLiteral("Players"));
    // The actions are parented to the players list and show up as its context menu through
    // Qt::ActionsContextMenu.
    auto* kick = new QAction(QStringLiteral("Kick"), m_players);
    kick->setObjectName(QStringLiteral("actKick"));
    connect(kick, &QAction::triggered, this, &PlayersWindow::kickSelected);
    auto* ban = new QAction(QStringLiteral("Ban…"), m_players);
    ban->setObjectName(QStringLiteral("actBan"));
    connect(ban, &QAction::triggered, this, &PlayersWindow::banSelected);
    m_players->addActions({kick, ban});
    m_players->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto* rulesLabel = new QLabel(QStringLiteral("Rules:"), this);
    m_rules = listOf(QStringLiteral("lstRules"), {QStringLiteral("Rule"), QStringLiteral("Value")}, this);
    m_rules->setAccessibleName(QStringLiteral("Rules"));
    // Rules are only shown, so their list allows no selection at all.
    m_rules->setSelectionMode(QAbstractItemView::NoSelection);
    rulesLabel->setBuddy(m_rules);

    auto* refresh = new QPushButton(QStringLiteral("Refresh"), this);
    refresh->setObjectName(QStringLiteral("cmdPlayersRefresh"));
    connect(refresh, &QPushButton::clicked, this, &PlayersWindow::refreshRequested);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("cmdPlayersClose"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_players, 2);
    layout->addWidget(rulesLabel);
    layout->addWidget(m_rules, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(refresh);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    resize(420, 480);
}

void PlayersWindow::showWindow() {
    show();
    raise();
    activateWindow();
    // A refresh is asked for on every call, even when the window was already open.
    emit refreshRequested();
}

void PlayersWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Emitted after the base handling, on each show event.
    emit shownChanged(true);
}

void PlayersWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    emit shownChanged(false);
}

void PlayersWindow::showPlayers(const QList<PlayerInfo>& players) {
    // The name is read before clear() drops the rows; if several rows carry that name, the last of
    // them ends up current.
    const QString selected = selectedPlayer();
    m_players->clear();
    for (const PlayerInfo& player : players) {
        auto* row = new QTreeWidgetItem(
            m_players, {player.name, QString::number(player.score), connectedTimeText(player.seconds)});
        row->setTextAlignment(1, Qt::AlignRight);
        row->setTextAlignment(2, Qt::AlignRight);
        if (player.name == selected)
            m_players->setCurrentItem(row);
    }
}

void PlayersWindow::showRules(const QList<RuleInfo>& rules) {
    m_rules->clear();
    for (const RuleInfo& rule : rules)
        new QTreeWidgetItem(m_rules, {rule.name, rule.value});
}

QString PlayersWindow::selectedPlayer() const {
    const QTreeWidgetItem* row = m_players->currentItem();
    // A current row that is not selected counts as no selection, and an empty name is returned.
    return row && row->isSelected() ? row->text(0) : QString();
}

void PlayersWindow::kickSelected() {
    if (const QString name = selectedPlayer(); !name.isEmpty())
        emit kickRequested(name);
}

void PlayersWindow::banSelected() {
    const QString name = selectedPlayer();
    if (name.isEmpty())
        return;
    const int choice = m_prompts.choose(
        this, QStringLiteral("Ban"),
        QStringLiteral("Ban %1 from the server? They are kicked now and kept out.").arg(name),
        {QStringLiteral("For %1 minutes").arg(banMinutes), QStringLiteral("Permanently")});
    // Choice 0 bans for banMinutes and choice 1 bans permanently, sent as 0 minutes; any other
    // value emits nothing.
    if (choice == 0)
        emit banRequested(name, banMinutes);
    else if (choice == 1)
        emit banRequested(name, 0);
}

} // namespace tw
