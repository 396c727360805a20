/*
 * Plans, announces and carries out a restart of the running server on a once-a-second timer. tick
 * makes the plan from the settings and the server's start, then either waits for an empty server
 * or goes to warnAndRestart, which gives the warnings due and restarts when the time comes. forget
 * drops the plan, its warnings and the caption whenever the settings change, the server stops or a
 * restart is done.
 */
#include "core/supervision/PlannedRestart.h"

#include "core/schedule/PlannedRestartRules.h"

#include <algorithm>

namespace tw {

PlannedRestart::PlannedRestart(PlannedRestartHooks hooks, QObject* parent)
    : QObject(parent)
    , m_hooks(std::move(hooks)) {
    m_tick.setInterval(tickMs);
    connect(&m_tick, &QTimer::timeout, this, &PlannedRestart::tick);
}

void PlannedRestart::setSettings(const PlannedRestartSettings& settings) {
    // Settings that did not change keep the plan and the warnings already given.
    if (settings == m_settings)
        return;
    m_settings = settings;
    forget(); // planned afresh from the new settings
    if (m_settings.enabled)
        m_tick.start();
    else
        m_tick.stop();
}

void PlannedRestart::forget() {
    m_planned = {};
    m_warned.clear();
    m_warningFailed = false;
    m_waitingForEmpty = false;
    m_emptyAnswer = false;
    showCaption({});
}

void PlannedRestart::showCaption(const QString& text) {
    if (text == m_caption)
        return;
    m_caption = text;
    emit captionChanged(text);
}

void PlannedRestart::tick() {
    if (!m_settings.enabled || !m_hooks.serverRuns()) {
        // With no server running there is nothing to restart, so the plan is made again once one
        // runs.
        if (m_planned.isValid())
            forget();
        return;
    }
    const QDateTime now = m_hooks.now();
    if (!m_planned.isValid()) {
        m_planned = nextPlannedRestart(m_settings, now, m_hooks.serverStarted());
        if (!m_planned.isValid())
            return;
        emit note(QStringLiteral("Planned restart at %1.")
                      .arg(m_planned.toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
    }
    // waiting for an empty server, the players are warned only once the wait is over
    if (m_settings.onlyWhenEmpty && !m_waitingForEmpty && now < m_planned)
        return;
    // Example: a restart planned at 04:00 with a 30 minute wait gets the deadline 04:30, and the
    // players are first asked at once.
    if (m_settings.onlyWhenEmpty && !m_waitingForEmpty) {
        m_waitingForEmpty = true;
        m_emptyDeadline = m_planned.addSecs(qint64(m_settings.emptyWaitMinutes) * 60);
        m_nextEmptyCheck = now;
        emit note(QStringLiteral("Planned restart: waiting for the server to be empty, until %1.")
                      .arg(m_emptyDeadline.toString(QStringLiteral("HH:mm"))));
    }
    if (m_waitingForEmpty && now < m_emptyDeadline) {
        waitForEmpty(now);
        return;
    }
    // Once the deadline passes with players still on, the plan moves to now plus the longest
    // warning (04:30 plus 300 s gives 04:35) and the warnings start again. The new time is not
    // before the deadline, so this happens once.
    if (m_waitingForEmpty && now >= m_emptyDeadline && m_planned < m_emptyDeadline) {
        // the wait is over: the players are warned as for any planned restart, from now on
        const int longest = m_settings.warnings.isEmpty()
                                ? 0
                                : *std::max_element(m_settings.warnings.cbegin(), m_settings.warnings.cend());
        m_planned = now.addSecs(longest);
        m_warned.clear();
        emit note(QStringLiteral("Planned restart: players stayed on; restarting after the warnings."));
    }
    warnAndRestart(now);
}

void PlannedRestart::waitForEmpty(const QDateTime& now) {
    // m_emptyAnswer keeps a count from before the wait from restarting the server.
    if (m_emptyAnswer && m_hooks.playerCount() == 0) {
        restartNow(QStringLiteral("Planned restart: the server is empty."));
        return;
    }
    if (now < m_nextEmptyCheck)
        return;
    m_nextEmptyCheck = now.addMSecs(emptyCheckMs);
    m_hooks.askPlayers([this](bool answered, const QString&) {
        // A late answer after the plan was dropped or done does nothing.
        if (!answered || !m_waitingForEmpty)
            return;
        m_emptyAnswer = true;
        if (m_hooks.playerCount() == 0)
            restartNow(QStringLiteral("Planned restart: the server is empty."));
    });
}

void PlannedRestart::warnAndRestart(const QDateTime& now) {
    const qint64 left = now.secsTo(m_planned);
    if (left <= 0) {
        restartNow(QStringLiteral("Planned restart."));
        return;
    }
    // of the warnings due now, the latest one is given; earlier ones missed are not given late
    std::optional<int> due;
    // Example: warnings of 600, 300 and 60 with 250 s left mark 600 and 300 as given, and only the
    // 300 one is sent.
    for (const int seconds : m_settings.warnings) {
        if (left <= seconds && !m_warned.contains(seconds)) {
            m_warned.insert(seconds);
            if (!due || seconds < *due)
                due = seconds;
        }
    }
    if (!m_warned.isEmpty() || due)
        showCaption(QStringLiteral("Tarnwick: Planned restart in %1").arg(timeLeftText(left)));
    if (!due)
        return;
    // The message is built from the seconds left, not from the warning's own time.
    m_hooks.send(QStringLiteral("say ") + warningMessage(m_settings.warningText, left),
                 [this](bool taken, const QString& why) {
                     if (taken || m_warningFailed)
                         return;
                     m_warningFailed = true;
                     emit note(
                         QStringLiteral("The players could not be warned of the planned restart (%1); it "
                                        "happens at its time all the same.")
                             .arg(why));
                 });
}

void PlannedRestart::restartNow(const QString& why) {
    emit note(why);
    // The plan is dropped before the restart hook runs, so the next tick plans afresh.
    forget();
    m_hooks.restart();
    emit restarted();
}

} // namespace tw
