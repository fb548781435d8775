#pragma once

#include "app/services/assistant/AssistantTurn.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <optional>
#include <vector>

class QClipboard;
class QProcess;

namespace platform::workspace {
class Workspace;
}

namespace vesk {

class AssistantRun;

// Short questions answered by the user's own Claude Code command-line tool, one run per question,
// the answer growing in place while it streams. The last few turns live in memory only; the most
// recent answered ones travel with each new question as its context. Without the tool, questions
// open in Claude on the web. The tile and the window share the one instance the model owns.
// Main thread only.
class AssistantService final : public QObject {
    Q_OBJECT

public:
    static constexpr std::size_t keptTurns = 6;
    static constexpr std::size_t contextTurns = 5;
    static inline const QString toolName = QStringLiteral("claude");
    static inline const QString workFolderName = QStringLiteral("Tallowmere Ask");
    static inline const QString systemPrompt = QStringLiteral(
        "You answer quick questions inside a small panel at the top of the screen, in an app called Tallowmere. Be "
        "brief: a direct answer first, in a few short sentences or a short list. Use plain text, no Markdown "
        "headings or tables. Answer in the language of the question. If a question needs a long answer, give the "
        "short version and say what to ask next.");

    struct Settings {
        // The host of Claude on the web, whose "/new" page takes a question.
        QString webHost = QStringLiteral("claude.ai");
        // Where the command-line tool is explained and installed.
        QUrl installPage = QUrl(QStringLiteral("https://www.anthropic.com/claude-code"));
    };

    // Looks for the tool once. Pages open through `workspace` (none opens nothing, and says so);
    // answers are copied to `clipboard`.
    AssistantService(
        Settings settings, platform::workspace::Workspace* workspace, QClipboard& clipboard, QObject* parent = nullptr);
    AssistantService(platform::workspace::Workspace* workspace, QClipboard& clipboard);
    ~AssistantService() override;

    // ---- observed ----
    // Oldest first, at most `keptTurns`.
    const std::vector<AssistantTurn>& turns() const { return m_turns; }
    void setTurns(std::vector<AssistantTurn> turns);
    bool busy() const { return m_busy; }
    // The tool's executable, as found (a link is kept, not resolved).
    const std::optional<QString>& cli() const { return m_cli; }
    bool connected() const { return m_cli.has_value(); }
    // The question field's text, shared by the tile and the window.
    const QString& draft() const { return m_draft; }
    void setDraft(const QString& draft);
    // Why the last page did not open; cleared by the next question and by a page that opens.
    const std::optional<QString>& notice() const { return m_notice; }

    // The tool's process for the current question, if one runs.
    QProcess* running() const;
    const QUrl& installPage() const { return m_settings.installPage; }

    // The folders looked in, in order, under the current home.
    static QStringList searchFolders();
    // The first "claude" in them that resolves to an executable file.
    static std::optional<QString> findCLI();
    // Looks again, so a tool installed since the start is found.
    void lookAgain();

    // Sends the trimmed draft, or opens it in Claude on the web without the tool; a question whose
    // page does not open stays in the draft. Does nothing for a blank draft or while busy.
    void ask();
    // Ends the current run at once; the turn keeps what had streamed in.
    void stop();
    void clear();
    // Opens the question, or the last turn's question when none is given, in Claude on the web;
    // false, with the notice set, when the page did not open.
    bool openInClaude(const std::optional<QString>& question = std::nullopt);
    // Opens the page where the command-line tool is explained, or sets the notice.
    bool openInstallPage();
    // Opens a link of an answer, or sets the notice.
    bool openLink(const QUrl& url);
    // Puts the turn's answer on the clipboard as plain text, replacing what was there.
    void copy(const AssistantTurn& turn);
    // Puts text chosen in an answer on the clipboard.
    void copyText(const QString& text);

    // Claude's new-conversation page, carrying a non-empty question as "q".
    QUrl webURL(const QString& question) const;

signals:
    void turnsChanged();
    void busyChanged();
    void cliChanged();
    void draftChanged();
    void noticeChanged();

private:
    QString prompt(const QString& question) const;
    void start(const QString& prompt, const QUuid& turn);
    void append(const QUuid& turn, const QString& piece);
    void ended(std::uint64_t run, const QUuid& turn, const std::optional<QString>& failure);
    void setBusy(bool busy);
    void setCLI(const std::optional<QString>& cli);
    void setNotice(const std::optional<QString>& notice);
    // Opens `url`; a failure becomes the notice "`what` didn't open: <reason>".
    bool openPage(const QUrl& url, const QString& what);

    Settings m_settings;
    platform::workspace::Workspace* m_workspace;
    QClipboard& m_clipboard;
    std::vector<AssistantTurn> m_turns;
    bool m_busy = false;
    std::optional<QString> m_cli;
    QString m_draft;
    std::optional<QString> m_notice;

    QPointer<AssistantRun> m_running;
    // Which run is current; a run that ends after another began finds a different number here.
    std::uint64_t m_run = 0;
};

} // namespace vesk
