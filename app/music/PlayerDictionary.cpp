/*
 * Supplies property codes either from two fixed tables or by streaming through an XML scripting
 * definition. The parse hands each start and end tag to a reader that remembers the open class,
 * because a property name counts only inside certain classes. The collected codes are returned
 * only once the whole document has parsed without error.
 */
#include "app/music/PlayerDictionary.h"

#include <QXmlStreamReader>

namespace vesk {

namespace {

// The handler of the parse: it follows the open class and takes the properties it knows.
struct Reader {
    PlayerDictionary value;
    std::optional<QString> playerClass;

    void start(QStringView name, const QXmlStreamAttributes& attributes)
    {
        if (name == u"class") {
            // A class without a name replaces the previous one with none, so its properties match
            // neither branch below.
            playerClass = attributes.hasAttribute(QLatin1String("name"))
                ? std::optional(attributes.value(QLatin1String("name")).toString())
                : std::nullopt;
            return;
        }
        if (name != u"property" || !attributes.hasAttribute(QLatin1String("name"))
            || !attributes.hasAttribute(QLatin1String("code")))
            return;
        const QString code = attributes.value(QLatin1String("code")).toString();
        // The length is counted in UTF-8 bytes: "pShE" passes, while four letters with one "é"
        // among them make five bytes and are skipped.
        if (code.toUtf8().size() != 4)
            return;
        const QStringView property = attributes.value(QLatin1String("name"));
        if (playerClass == u"application") {
            // A missing access attribute counts as writable, and so does "rw"; only "r" rules a
            // property out.
            const bool writable =
                !attributes.hasAttribute(QLatin1String("access")) || attributes.value(QLatin1String("access")) != u"r";
            if (writable && property == u"shuffling")
                value.shuffle = code;
            else if (writable && property == u"repeating")
                value.repeatProperty = code;
        } else if (playerClass == u"track" && (property == u"spotify url" || property == u"id")) {
            // When a track class declares both names, the later one in the document wins.
            value.trackURL = code;
        }
    }

    void end(QStringView name)
    {
        if (name == u"class")
            playerClass.reset();
    }
};

} // namespace

const PlayerDictionary& PlayerDictionary::appleMusic()
{
    static const PlayerDictionary music{QStringLiteral("pShE"), QStringLiteral("pRpt"),
        {{MusicRepeatMode::off, QStringLiteral("kRpO")}, {MusicRepeatMode::all, QStringLiteral("kAll")},
            {MusicRepeatMode::one, QStringLiteral("kRp1")}},
        QStringLiteral("pURL")};
    return music;
}

const PlayerDictionary& PlayerDictionary::spotify()
{
    static const PlayerDictionary spotify{
        QStringLiteral("Shuffle"), QStringLiteral("LoopStatus"), {}, QStringLiteral("xesam:url")};
    return spotify;
}

PlayerDictionary PlayerDictionary::fromDefinition(const QByteArray& data)
{
    QXmlStreamReader xml(data);
    Reader reader;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            // Declared entities could expand without bound or point outside the document.
            if (!xml.entityDeclarations().isEmpty() || !xml.notationDeclarations().isEmpty())
                return {};
            break;
        case QXmlStreamReader::EntityReference:
            // Predefined entities such as &amp; arrive as ordinary text, so this token means a
            // name the reader could not resolve.
            return {};
        case QXmlStreamReader::StartElement:
            reader.start(xml.name(), xml.attributes());
            break;
        case QXmlStreamReader::EndElement:
            reader.end(xml.name());
            break;
        default:
            break;
        }
    }
    // A parse error also ends the loop, so codes gathered before the break are dropped here. Empty
    // input ends this way too.
    if (xml.hasError())
        return {};
    return reader.value;
}

} // namespace vesk
