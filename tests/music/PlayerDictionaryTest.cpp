/*
 * Runs PlayerDictionary::fromDefinition over a table of XML definitions. Each row compares the
 * whole result, so codes that must stay empty are checked along with those that are read. Input
 * that is malformed or uses entities beyond the predefined ones must give an entirely empty
 * result, even if valid codes came first.
 */
#include "app/music/PlayerDictionary.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

// Supplies the prolog and the root element. Rows with a DOCTYPE write out the whole document,
// since that must stand before the root.
QByteArray definition(const char* classes)
{
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?><dictionary title="Player">)") + classes
        + "</dictionary>";
}

// A property without access counts as writable, as do "rw" and "w", while "r" is skipped. The link
// code may come from either of two track properties, and the later one in the document wins.
TEST(PlayerDictionary, ReadsTheWritableApplicationAndTrackCodes)
{
    struct Case {
        const char* name;
        QByteArray xml;
        // In order, the codes come from shuffling, from repeating, a field that stays empty in all
        // rows, and the link.
        PlayerDictionary expected;
    };
    // A code must be four bytes after decoding: "sh&#xE9;f" is four characters but five bytes in
    // UTF-8, while "a&amp;&#98;c" decodes to the four bytes of "a&bc". Chopping 16 characters
    // takes the 13 of the root's end tag and three of "</class>", so the text breaks off after the
    // codes were read.
    const Case cases[] = {
        {"both and a link", definition(R"(<suite name="S"><class name="application" code="capp">
                <property name="shuffling" code="shuf" type="boolean"/>
                <property name="repeating" code="repe" access="rw"/></class>
                <class name="track" code="cTrk"><property name="spotify url" code="spur"/><property name="id" code="ID  "/></class></suite>)"),
            {"shuf", "repe", {}, "ID  "}},
        {"link order",
            definition(
                R"(<class name="track"><property name="id" code="ID  "/><property name="spotify url" code="spur"/></class>)"),
            {{}, {}, {}, "spur"}},
        {"read-only shuffle",
            definition(R"(<class name="application"><property name="shuffling" code="shuf" access="r"/>
                <property name="repeating" code="repe" access="w"/></class>)"),
            {{}, "repe", {}, {}}},
        {"3 and 5 bytes, 4 characters of 5 bytes",
            definition(R"(<class name="application"><property name="shuffling" code="shu"/>
                <property name="repeating" code="repea"/><property name="shuffling" code="sh&#xE9;f"/></class>)"),
            {}},
        {"class nesting", definition(R"(<class name="track"><property name="shuffling" code="shuf"/></class>
                <class-extension extends="application"><property name="repeating" code="repe"/></class-extension>
                <property name="id" code="ID  "/><record-type name="application"><property name="shuffling" code="shuf"/></record-type>)"),
            {}},
        {"a later match wins",
            definition(
                R"(<class name="application"><property name="shuffling" code="shu1"/><property name="shuffling" code="shu2"/></class>)"),
            {"shu2", {}, {}, {}}},
        {"predefined and character references",
            definition(R"(<class name="application"><property name="shuffling" code="a&amp;&#98;c"/></class>)"),
            {"a&bc", {}, {}, {}}},
        {"cut off after the codes",
            definition(R"(<class name="application"><property name="shuffling" code="shuf"/></class>)").chopped(16),
            {}},
        {"an internal entity",
            QByteArray(
                R"(<?xml version="1.0"?><!DOCTYPE d [<!ENTITY lol "shuf">]><d><class name="application"><property name="shuffling" code="&lol;"/></class></d>)"),
            {}},
        {"an external entity",
            QByteArray(
                R"(<?xml version="1.0"?><!DOCTYPE d [<!ENTITY x SYSTEM "file:///etc/hostname">]><d><class name="application"><property name="shuffling" code="shuf"/></class>&x;</d>)"),
            {}},
        {"an undeclared entity",
            definition(R"(<class name="application"><property name="shuffling" code="shuf"/>&nbsp;</class>)"), {}},
        {"not XML", QByteArray("\x89PNG"), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlayerDictionary::fromDefinition(c.xml), c.expected) << c.name;
}

} // namespace
} // namespace vesk
