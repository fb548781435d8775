#pragma once

#include "platform/players/PlayerMatch.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <exception>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform::players {

// A four-character code: the UTF-8 bytes folded from the left, each new byte entering lowest, so
// "core" is 'core' and bytes past the fourth push the first ones out.
using FourCode = quint32;

constexpr FourCode four(std::string_view text)
{
    FourCode code = 0;
    for (char c : text)
        code = (code << 8) | static_cast<unsigned char>(c);
    return code;
}
FourCode fourOf(const QString& text);
QString fourText(FourCode code);

// One value of an event or reply. Records and object specifiers hold keyed fields.
struct Descriptor {
    enum class Kind { null, type, enumerated, integer, boolean, real, text, data, record, objectSpecifier };
    using Field = std::pair<FourCode, Descriptor>;

    Kind kind = Kind::null;
    std::variant<std::monostate, FourCode, qint32, bool, double, QString, QByteArray> value;
    std::vector<Field> fields;

    static Descriptor null() { return {}; }
    static Descriptor type(FourCode code) { return {Kind::type, code, {}}; }
    static Descriptor enumerated(FourCode code) { return {Kind::enumerated, code, {}}; }
    static Descriptor integer(qint32 i) { return {Kind::integer, i, {}}; }
    static Descriptor boolean(bool b) { return {Kind::boolean, b, {}}; }
    static Descriptor real(double d) { return {Kind::real, d, {}}; }
    static Descriptor text(QString s) { return {Kind::text, std::move(s), {}}; }
    static Descriptor data(QByteArray b) { return {Kind::data, std::move(b), {}}; }
    static Descriptor record(std::vector<Field> fields) { return {Kind::record, {}, std::move(fields)}; }

    const Descriptor* field(FourCode key) const;
    // A record becomes an object specifier; false for anything else.
    bool coerceToObjectSpecifier();

    std::optional<FourCode> code() const; // type or enumerated
    std::optional<bool> booleanValue() const;
    std::optional<double> realValue() const; // real or integer
    std::optional<QString> textValue() const;
    std::optional<QByteArray> dataValue() const;

    bool operator==(const Descriptor&) const = default;
};

// Where an event goes: the process and which player it must be. Events of one operation share
// its `operation` number (0: none), so a backend may check the player once per operation.
struct Target {
    qint64 pid = 0;
    PlayerMatch player;
    quint64 operation = 0;
    bool operator==(const Target&) const = default;
};

struct Event {
    FourCode eventClass = 0;
    FourCode eventID = 0;
    Target target;
    std::vector<Descriptor::Field> parameters;
    qint32 returnID = -1;     // let the sender pick one
    qint32 transactionID = 0; // any transaction

    const Descriptor* parameter(FourCode key) const;
    bool operator==(const Event&) const = default;
};

struct Reply {
    std::vector<Descriptor::Field> parameters;

    const Descriptor* parameter(FourCode key) const;
    static Reply result(Descriptor direct) { return {{{four("----"), std::move(direct)}}}; }
    static Reply error(qint32 errn) { return {{{four("errn"), Descriptor::integer(errn)}}}; }
    bool operator==(const Reply&) const = default;
};

// A failed send: the player is gone, did not answer in time, or the bus failed.
struct PlayerError : std::exception {
    PlayerError(qint32 errorCode, QString errorText);
    const char* what() const noexcept override { return m_what.constData(); }

    static constexpr qint32 notRunning = -600;
    static constexpr qint32 timedOut = -1712;
    static constexpr qint32 noSuchProperty = -1728;

    qint32 code;
    QString text;

private:
    QByteArray m_what;
};

} // namespace platform::players
