/*
 * Reads the binary's compiled-in JSON record and answers for its text values; the named getters
 * turn an absent value into an empty string.
 */
#include "platform/bundle/Bundle.h"

#include <QJsonDocument>

namespace platform::bundle {

Bundle::Bundle(QJsonObject info) : m_info(std::move(info)) {}

const Bundle& Bundle::main()
{
    // Text that does not parse gives an empty object, so every getter then returns an empty
    // string.
    static const Bundle bundle(QJsonDocument::fromJson(QByteArray(compiledInfoJson())).object());
    return bundle;
}

std::optional<QString> Bundle::text(const QString& key) const
{
    const auto value = m_info.value(key);
    // Numbers are not converted: a build stored as 812 without quotes counts as absent.
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

QString Bundle::identifier() const
{
    return text(QStringLiteral("identifier")).value_or(QString());
}
QString Bundle::name() const
{
    return text(QStringLiteral("name")).value_or(QString());
}
QString Bundle::shortVersion() const
{
    return text(QStringLiteral("shortVersion")).value_or(QString());
}
QString Bundle::build() const
{
    return text(QStringLiteral("build")).value_or(QString());
}

} // namespace platform::bundle
