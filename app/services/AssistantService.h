#pragma once

#include <QObject>

namespace vesk {

// The assistant's question and answer turns; nothing is asked at creation.
class AssistantService final : public QObject {
    Q_OBJECT

public:
    explicit AssistantService(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace vesk
