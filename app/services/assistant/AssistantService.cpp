/*
 * Keeps the conversation and puts one question at a time to the command-line tool, or opens it on
 * the web when the tool is not found. `ask` turns the draft into a new turn, and `start` launches
 * a run whose signals lead back to `append` and `ended` with that turn's id. `m_run` goes up with
 * each start and stop, so a report from an earlier run is recognised and ignored. A failed run's
 * text becomes the turn's answer, while a page that does not open sets the notice.
 */
#include "app/services/assistant/AssistantService.h"

#include "app/services/assistant/AssistantRun.h"
#include "platform/bundle/AppGroup.h"
#include "platform/bundle/Bundle.h"
#include "platform/ipc/Endpoint.h"
#include "platform/workspace/Workspace.h"
#include "shared/Observed.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace vesk {

namespace {

const QString defaultPath = QStringLiteral("/usr/bin:/bin");

// Makes a folder of the user's alone when it is missing, and tells whether it is one: a folder (not
// a link) that belongs to this user with mode 0700.
bool privateFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // A failed `mkdir` needs no handling, since the check below decides for old and new folders
    // alike. Only a folder made here gets its mode set; an existing one with another mode is
    // refused, not changed.
    if (::mkdir(native.constData(), 0700) == 0)
        ::chmod(native.constData(), 0700); // the umask may have taken bits away
    struct stat info {};
    // `lstat` does not follow a link, so even a link to a private folder fails. The mask takes in
    // the setuid, setgid and sticky bits: mode 02700 is refused.
    return ::lstat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()
        && (info.st_mode & 07777) == 0700;
}

// The tool's working folder inside the group's private runtime folder (the one the programs' sockets
// live in), else inside the group's container; empty when neither gives a private folder. The shared
// temporary folder is never used: anyone could have made the name there first.
QString workingFolder()
{
    const auto endpoint = platform::ipc::Endpoint::own();
    QString base;
    if (endpoint.problem().isEmpty() && privateFolder(endpoint.folder()))
        base = endpoint.folder();
    else if (const auto container = platform::bundle::AppGroup::container(endpoint.groupID))
        base = *container;
    else
        return {};
    // Whichever base was chosen, the folder inside it must pass the check itself. An empty result
    // makes the run fail at its start.
    const QString folder = base + u'/' + AssistantService::workFolderName;
    return privateFolder(folder) ? folder : QString();
}

AssistantRun::Launch makeProcess(const QString& cli, const QString& prompt)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString inherited = environment.value(QStringLiteral("PATH"));
    // The inherited folders stay in front, so they win over the added ones. Without the default,
    // an empty PATH would leave an empty first entry, which is commonly read as the current
    // folder.
    QStringList path{inherited.isEmpty() ? defaultPath : inherited};
    path << AssistantService::searchFolders();
    environment.insert(QStringLiteral("PATH"), path.join(u':'));
    // The prompt goes on standard input: as an argument the kernel refuses one past 128 KiB, which
    // a long conversation's context reaches, and outside text never reads as an option there.
    return {cli,
        {QStringLiteral("-p"), QStringLiteral("--tools"), QString(), QStringLiteral("--no-session-persistence"),
            QStringLiteral("--strict-mcp-config"), QStringLiteral("--output-format"), QStringLiteral("stream-json"),
            QStringLiteral("--include-partial-messages"), QStringLiteral("--verbose"),
            QStringLiteral("--system-prompt"), AssistantService::systemPrompt},
        prompt.toUtf8(), workingFolder(), environment};
}

} // namespace

// The tool is looked for once here; `lookAgain` picks up one that is installed or removed later.
AssistantService::AssistantService(
    Settings settings, platform::workspace::Workspace* workspace, QClipboard& clipboard, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_workspace(workspace), m_clipboard(clipboard), m_cli(findCLI())
{}

AssistantService::AssistantService(platform::workspace::Workspace* workspace, QClipboard& clipboard)
    : AssistantService(Settings{}, workspace, clipboard)
{}

// Runs are children of this object, including stopped ones still exiting, so QObject deletes them
// and their destructor kills the tool.
AssistantService::~AssistantService() = default;

void AssistantService::setTurns(std::vector<AssistantTurn> turns)
{
    assignObserved(this, m_turns, std::move(turns), &AssistantService::turnsChanged);
}

void AssistantService::setDraft(const QString& draft)
{
    assignObserved(this, m_draft, draft, &AssistantService::draftChanged);
}

void AssistantService::setBusy(bool busy)
{
    assignObserved(this, m_busy, busy, &AssistantService::busyChanged);
}

void AssistantService::setCLI(const std::optional<QString>& cli)
{
    assignObserved(this, m_cli, cli, &AssistantService::cliChanged);
}

void AssistantService::setNotice(const std::optional<QString>& notice)
{
    assignObserved(this, m_notice, notice, &AssistantService::noticeChanged);
}

QProcess* AssistantService::running() const
{
    return m_running ? &m_running->process() : nullptr;
}

// The order matters: `findCLI` takes the first match, and the same list is added to the tool's
// PATH.
QStringList AssistantService::searchFolders()
{
    const QString home = QDir::homePath();
    return {home + QStringLiteral("/.local/bin"), home + QStringLiteral("/.claude/local"),
        QStringLiteral("/opt/homebrew/bin"), QStringLiteral("/usr/local/bin"),
        home + QStringLiteral("/.npm-global/bin"), home + QStringLiteral("/.bun/bin"),
        home + QStringLiteral("/.volta/bin")};
}

std::optional<QString> AssistantService::findCLI()
{
    for (const QString& folder : searchFolders()) {
        const QString candidate = folder + u'/' + toolName;
        char resolved[PATH_MAX];
        // Fails for a missing file and for a link that leads nowhere; both mean trying the next
        // folder.
        if (!::realpath(QFile::encodeName(candidate).constData(), resolved))
            continue;
        struct stat info {};
        // The regular file test is needed because a folder can pass `X_OK` too. The unresolved
        // path is returned, so a link that is later pointed elsewhere is still followed.
        if (::stat(resolved, &info) == 0 && S_ISREG(info.st_mode) && ::access(resolved, X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

void AssistantService::lookAgain()
{
    setCLI(findCLI());
}

QString AssistantService::prompt(const QString& question) const
{
    // The size is unsigned, so subtracting without the test would wrap round in a short
    // conversation. Were `contextTurns` 6, ten turns would start at index 4. Failed and unanswered
    // turns are left out but still use up places.
    const std::size_t first = m_turns.size() > contextTurns ? m_turns.size() - contextTurns : 0;
    QString context;
    for (std::size_t i = first; i < m_turns.size(); ++i) {
        const AssistantTurn& turn = m_turns[i];
        if (turn.failed || turn.answer.isEmpty())
            continue;
        context += QStringLiteral("Q: ") + turn.question + QStringLiteral("\nA: ") + turn.answer + u'\n';
    }
    if (context.isEmpty())
        return question;
    return QStringLiteral("Earlier in this conversation:\n") + context + QStringLiteral("\nNew question: ") + question;
}

void AssistantService::ask()
{
    const QString question = m_draft.trimmed();
    if (question.isEmpty() || m_busy)
        return;
    if (!m_cli) {
        // Nothing is lost when the page does not open: the question waits in the field.
        if (openInClaude(question))
            setDraft({});
        return;
    }
    setNotice(std::nullopt);
    setDraft({});
    // Built before the new turn is added, which would otherwise take one of the context places
    // with its empty answer.
    const QString text = prompt(question);
    std::vector<AssistantTurn> turns = m_turns;
    turns.emplace_back(question);
    // The id is what later finds the turn: an index would shift when the oldest turns are dropped
    // below.
    const QUuid turn = turns.back().id;
    if (turns.size() > keptTurns)
        turns.erase(turns.begin(), turns.end() - keptTurns);
    setTurns(std::move(turns));
    // Must come before `start`: a run without a working folder ends before `start` returns, and
    // setting busy afterwards would leave it set with nothing running.
    setBusy(true);
    start(text, turn);
}

void AssistantService::start(const QString& prompt, const QUuid& turn)
{
    // Needs `m_cli` to be set, which `ask` has checked. The number is captured below, so `ended`
    // can tell this run from later ones.
    const std::uint64_t run = ++m_run;
    auto* process = new AssistantRun(makeProcess(*m_cli, prompt), this);
    // Stored and connected before the launch, because `ended` may arrive during it and does
    // nothing while `m_running` is null.
    m_running = process;
    connect(process, &AssistantRun::text, this, [this, turn](const QString& piece) { append(turn, piece); });
    connect(process, &AssistantRun::ended, this,
        [this, run, turn](const std::optional<QString>& failure) { ended(run, turn, failure); });
    process->start();
}

void AssistantService::append(const QUuid& turn, const QString& piece)
{
    // A piece whose turn is no longer in the list is dropped. The text is changed in place,
    // bypassing `setTurns`, so the signal is sent here.
    for (AssistantTurn& t : m_turns) {
        if (t.id == turn) {
            t.answer += piece;
            emit turnsChanged();
            return;
        }
    }
}

void AssistantService::ended(std::uint64_t run, const QUuid& turn, const std::optional<QString>& failure)
{
    // Only the current run settles anything: a stopped one ended with its stop.
    if (run != m_run || !m_running)
        return;
    if (failure) {
        for (AssistantTurn& t : m_turns) {
            if (t.id == turn) {
                t.failed = true;
                // Replaces any partial answer, and `failed` keeps the text out of later prompts.
                t.answer = *failure;
                emit turnsChanged();
                break;
            }
        }
    }
    // Only the pointer is dropped; the run deletes itself.
    m_running = nullptr;
    setBusy(false);
}

void AssistantService::stop()
{
    if (m_running) {
        // Disconnected first, so nothing the run still emits reaches this object. The part already
        // answered stays in its turn, is not marked failed, and so counts as context for the next
        // question.
        m_running->disconnect(this);
        m_running->stop();
        m_running = nullptr;
    }
    ++m_run;
    setBusy(false);
}

void AssistantService::clear()
{
    // Stopped first, or the run would go on for a turn that is gone and keep the service busy.
    stop();
    setTurns({});
}

QUrl AssistantService::webURL(const QString& question) const
{
    // The question "a+b c" gives the query "q=a%2Bb%20c"; an empty one gives the page with no
    // query.
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(m_settings.webHost);
    url.setPath(QStringLiteral("/new"));
    // Every character but the unreserved ones encoded, so "+" cannot read as a space.
    if (!question.isEmpty())
        url.setQuery(QStringLiteral("q=") + QString::fromLatin1(QUrl::toPercentEncoding(question)), QUrl::StrictMode);
    return url;
}

bool AssistantService::openInClaude(const std::optional<QString>& question)
{
    // Without a question the last turn's is used, if there is one. A question given as empty text
    // stays empty.
    const QString text = question ? *question : m_turns.empty() ? QString() : m_turns.back().question;
    return openPage(webURL(text), QStringLiteral("Claude on the web"));
}

bool AssistantService::openInstallPage()
{
    return openPage(m_settings.installPage, QStringLiteral("The Claude Code page"));
}

bool AssistantService::openLink(const QUrl& url)
{
    return openPage(url, QStringLiteral("The link"));
}

bool AssistantService::openPage(const QUrl& url, const QString& what)
{
    // This text stands when there is no workspace; otherwise the call replaces it, and no error
    // means the page opened. `ask` relies on the returned value to decide whether to clear the
    // draft.
    std::optional<QString> error = QStringLiteral("nothing on this computer opens web pages");
    if (m_workspace)
        error = m_workspace->openURL(url);
    if (!error) {
        setNotice(std::nullopt);
        return true;
    }
    // The reason's own full stop is removed because one is added below: "No browser. " ends as "No
    // browser." and not with two stops.
    QString reason = error->trimmed();
    if (reason.endsWith(u'.'))
        reason.chop(1);
    setNotice(what + QStringLiteral(" didn’t open: ") + reason + u'.');
    return false;
}

void AssistantService::copy(const AssistantTurn& turn)
{
    m_clipboard.clear();
    // For a failed turn this copies the failure text, which `ended` stored as its answer.
    m_clipboard.setText(turn.answer);
}

void AssistantService::copyText(const QString& text)
{
    m_clipboard.setText(text);
}

} // namespace vesk
