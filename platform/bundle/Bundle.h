#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace platform::bundle {

// Supplied by every binary (generated at configure time): its Info record as JSON text.
const char* compiledInfoJson();

// The Info record of the binary that asks. Inside the widget host the plug-in reads its own.
class Bundle {
public:
    explicit Bundle(QJsonObject info);

    // The running binary's record, read once on first use.
    static const Bundle& main();

    QString identifier() const;
    QString name() const;
    QString shortVersion() const;
    QString build() const;

    // An Info key's value when it is text, else absent.
    std::optional<QString> text(const QString& key) const;
    const QJsonObject& info() const { return m_info; }

private:
    QJsonObject m_info;
};

} // namespace platform::bundle
