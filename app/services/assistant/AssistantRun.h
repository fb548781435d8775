#pragma once

#include "app/services/assistant/AssistantStream.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

namespace vesk {

// One run of the command-line tool for one question: started asynchronously on the main thread,
// which never waits for it. Each piece of the answer is announced as soon as its line is read, in
// order; standard error is collected while the answer streams, so a talkative tool cannot fill
// its pipe and stall. Main thread only.
class AssistantRun final : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype errorBytes = 2000;
    // A longer stream line, or a longer answer, ends the run as a failed read.
    static constexpr qsizetype lineBytes = 8'000'000;
    static constexpr qsizetype answerCharacters = 1'000'000;

    struct Launch {
        QString program;
        QStringList arguments;
        // Written to the tool's standard input, which then closes: no argument limit applies to it.
        QByteArray input;
        // Empty when no usable working folder could be made: the run then fails to start.
        QString workingFolder;
        QProcessEnvironment environment;
    };

    explicit AssistantRun(Launch launch, QObject* parent = nullptr);
    ~AssistantRun() override;

    // Launches the tool; `ended` follows, possibly before this returns.
    void start();
    // Asks the tool to quit; nothing more is announced, and the run deletes itself once the process
    // has exited.
    void stop();

    QProcess& process() { return m_process; }

signals:
    void text(const QString& piece);
    // The run is over: no failure text when it answered, else the user's text for the failure.
    void ended(const std::optional<QString>& failure);

private:
    void readOutput();
    void readErrors();
    void line(QByteArrayView line);
    void answer(const QString& piece);
    void overflow();
    void exited(int code, QProcess::ExitStatus status);
    void end(const std::optional<QString>& failure);

    Launch m_launch;
    QProcess m_process;
    AssistantLines m_lines{lineBytes};
    QByteArray m_errors;
    bool m_streamed = false;
    qsizetype m_answered = 0; // characters handed on
    std::optional<QString> m_failure;
    bool m_stopped = false;
    bool m_ended = false;
};

} // namespace vesk
