/*
 * Runs one tool process from launch to its final report. Output is cut into lines, each line is
 * parsed into an event, and answer text is passed on at once, while a reported error waits in
 * `m_failure` until the process exits. The endings that report meet in `end`, which emits `ended`
 * at most once and not after `stop`. The object deletes itself, so its owner must let go of it
 * then.
 */
#include "app/services/assistant/AssistantRun.h"

namespace vesk {

AssistantRun::AssistantRun(Launch launch, QObject* parent) : QObject(parent), m_launch(std::move(launch))
{
    m_process.setProgram(m_launch.program);
    m_process.setArguments(m_launch.arguments);
    m_process.setWorkingDirectory(m_launch.workingFolder);
    m_process.setProcessEnvironment(m_launch.environment);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    connect(&m_process, &QProcess::started, this, [this] {
        // The write is buffered, and the channel closes once it has gone out, which tells the tool
        // that its input is complete.
        m_process.write(m_launch.input);
        m_process.closeWriteChannel();
    });
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &AssistantRun::readOutput);
    connect(&m_process, &QProcess::readyReadStandardError, this, &AssistantRun::readErrors);
    connect(&m_process, &QProcess::finished, this, &AssistantRun::exited);
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // Only a failed launch ends without `finished`.
        if (error == QProcess::FailedToStart)
            end(AssistantStream::cannotStartText);
    });
}

AssistantRun::~AssistantRun()
{
    // Going away with the program or its service: the tool goes too, without reporting back.
    m_process.disconnect(this);
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(1000);
    }
}

void AssistantRun::start()
{
    // With an empty folder QProcess would run the tool in this program's own current folder.
    if (m_launch.workingFolder.isEmpty()) {
        end(AssistantStream::cannotStartText);
        return;
    }
    m_process.start();
}

void AssistantRun::stop()
{
    // Set first, so that lines still arriving are dropped. While the process runs, `exited` does
    // the deleting.
    m_stopped = true;
    if (m_ended || m_process.state() == QProcess::NotRunning)
        deleteLater();
    else
        m_process.terminate();
}

void AssistantRun::readOutput()
{
    if (!m_lines.feed(m_process.readAllStandardOutput(), [this](QByteArrayView l) { line(l); }))
        overflow();
}

// A stream that outgrows its bounds is read no further: the run fails and the tool is ended.
void AssistantRun::overflow()
{
    if (m_stopped || m_ended)
        return;
    // `end` only schedules the deletion, so the process can still be used below.
    end(AssistantStream::readFailedText);
    m_process.disconnect(this);
    m_process.kill();
}

void AssistantRun::answer(const QString& piece)
{
    // Counts UTF-16 units. With 999,990 handed on, a piece of 20 fails the run and none of it is
    // emitted.
    m_answered += piece.size();
    if (m_answered > answerCharacters)
        overflow();
    else
        emit text(piece);
}

void AssistantRun::readErrors()
{
    const QByteArray chunk = m_process.readAllStandardError();
    // The pipe is emptied in full, but only the first bytes are kept: with 1900 held, a chunk of
    // 300 adds 100.
    if (m_errors.size() < errorBytes)
        m_errors.append(chunk.left(errorBytes - m_errors.size()));
}

void AssistantRun::line(QByteArrayView bytes)
{
    if (m_stopped || m_ended)
        return;
    const AssistantStream::Event event = AssistantStream::parse(bytes);
    switch (event.kind) {
    case AssistantStream::Event::Kind::skip:
        break;
    case AssistantStream::Event::Kind::delta:
        m_streamed = true;
        answer(event.text);
        break;
    // The result's text is used only when no delta came; otherwise the answer would appear twice.
    case AssistantStream::Event::Kind::result:
        if (event.isError)
            m_failure = event.text.isEmpty() ? AssistantStream::reportedErrorText : event.text;
        else if (!m_streamed && !event.text.isEmpty())
            answer(event.text);
        break;
    }
}

void AssistantRun::exited(int code, QProcess::ExitStatus status)
{
    if (m_stopped) {
        deleteLater();
        return;
    }
    // Drains what is left and the last unended line before judging the outcome, as either may
    // carry the error or the answer.
    readOutput();
    readErrors();
    if (!m_lines.finish([this](QByteArrayView l) { line(l); }))
        overflow();
    if (m_stopped || m_ended) {
        deleteLater();
        return;
    }
    // A reported error outranks the exit code. After streamed text, even a nonzero exit counts as
    // answered; standard error is the last resort.
    if (m_failure)
        end(AssistantStream::explain(*m_failure));
    else if ((status == QProcess::NormalExit && code == 0) || m_streamed)
        end(std::nullopt);
    else
        end(AssistantStream::explain(AssistantStream::decodeStrictly(m_errors)));
}

void AssistantRun::end(const std::optional<QString>& failure)
{
    if (m_ended)
        return;
    m_ended = true;
    if (!m_stopped)
        emit ended(failure);
    deleteLater();
}

} // namespace vesk
