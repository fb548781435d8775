/*
 * Reads typed values and keyed fields out of events and replies, and converts four-character codes
 * to and from text. The value getters check a descriptor's kind first and give nothing on a
 * mismatch; only the real getter converts, widening integers.
 */
#include "platform/players/PlayerEvent.h"

namespace platform::players {

namespace {

// The first field wins if a key occurs twice. The pointer leads into `fields` and dangles once
// that vector changes or goes away.
const Descriptor* find(const std::vector<Descriptor::Field>& fields, FourCode key)
{
    for (const auto& [k, v] : fields)
        if (k == key)
            return &v;
    return nullptr;
}

// Absent, not a throw, if the stored alternative does not fit the descriptor's kind.
template <typename T>
std::optional<T> held(const Descriptor& d)
{
    if (const auto* v = std::get_if<T>(&d.value))
        return *v;
    return std::nullopt;
}

} // namespace

FourCode fourOf(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return four(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

QString fourText(FourCode code)
{
    // Highest byte first, and always four characters: a code folded from fewer bytes starts with
    // NULs.
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(static_cast<char>((code >> shift) & 0xff));
    return QString::fromLatin1(bytes);
}

const Descriptor* Descriptor::field(FourCode key) const
{
    return find(fields, key);
}

bool Descriptor::coerceToObjectSpecifier()
{
    // An object specifier passes unchanged; for a record only the kind changes, the fields stay.
    if (kind != Kind::record && kind != Kind::objectSpecifier)
        return false;
    kind = Kind::objectSpecifier;
    return true;
}

std::optional<FourCode> Descriptor::code() const
{
    if (kind != Kind::type && kind != Kind::enumerated)
        return std::nullopt;
    return held<FourCode>(*this);
}

std::optional<bool> Descriptor::booleanValue() const
{
    return kind == Kind::boolean ? held<bool>(*this) : std::nullopt;
}

std::optional<double> Descriptor::realValue() const
{
    if (kind == Kind::integer)
        return held<qint32>(*this);
    return kind == Kind::real ? held<double>(*this) : std::nullopt;
}

std::optional<QString> Descriptor::textValue() const
{
    return kind == Kind::text ? held<QString>(*this) : std::nullopt;
}

std::optional<QByteArray> Descriptor::dataValue() const
{
    return kind == Kind::data ? held<QByteArray>(*this) : std::nullopt;
}

const Descriptor* Event::parameter(FourCode key) const
{
    return find(parameters, key);
}

const Descriptor* Reply::parameter(FourCode key) const
{
    return find(parameters, key);
}

// `m_what` is built from the member `text`, since `errorText` has been moved from by then. This
// relies on `text` being declared before `m_what`.
PlayerError::PlayerError(qint32 errorCode, QString errorText)
    : code(errorCode), text(std::move(errorText)), m_what(text.toUtf8())
{}

} // namespace platform::players
