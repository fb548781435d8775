#pragma once

#include <QString>
#include <QUuid>

namespace vesk {

// One question with its answer. `answer` grows while it streams; after a failure it holds the
// failure text and `failed` is set.
struct AssistantTurn {
    QUuid id;
    QString question;
    QString answer;
    bool failed = false;

    explicit AssistantTurn(QString question, QString answer = {}, bool failed = false)
        : id(QUuid::createUuid()), question(std::move(question)), answer(std::move(answer)), failed(failed)
    {}

    bool operator==(const AssistantTurn&) const = default;
};

} // namespace vesk
