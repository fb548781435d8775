#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace platform::audio {

// The identifier of an audio object: the system object or one device (or stream) on it.
using ObjectID = quint32;
// The outcome of a call: 0 is success, anything else says why it failed.
using Status = qint32;

constexpr quint32 fourCharCode(const char (&code)[5])
{
    return (quint32(quint8(code[0])) << 24) | (quint32(quint8(code[1])) << 16) | (quint32(quint8(code[2])) << 8)
        | quint32(quint8(code[3]));
}

constexpr ObjectID unknownObject = 0;
constexpr ObjectID systemObject = 1;

namespace selector {
constexpr quint32 devices = fourCharCode("dev#");
constexpr quint32 defaultOutputDevice = fourCharCode("dOut");
constexpr quint32 streams = fourCharCode("stm#");
constexpr quint32 deviceUID = fourCharCode("uid ");
constexpr quint32 name = fourCharCode("lnam");
constexpr quint32 virtualMainVolume = fourCharCode("vmvc");
constexpr quint32 volumeScalar = fourCharCode("volm");
constexpr quint32 mute = fourCharCode("mute");
} // namespace selector

namespace scope {
constexpr quint32 global = fourCharCode("glob");
constexpr quint32 output = fourCharCode("outp");
constexpr quint32 input = fourCharCode("inpt");
} // namespace scope

constexpr quint32 mainElement = 0;

namespace status {
constexpr Status ok = 0;
constexpr Status notRunning = Status(fourCharCode("stop")); // the sound server cannot be reached
constexpr Status unspecified = Status(fourCharCode("what"));
constexpr Status unknownProperty = Status(fourCharCode("who?"));
constexpr Status badPropertySize = Status(fourCharCode("!siz"));  // wrong size or type of value
constexpr Status illegalOperation = Status(fourCharCode("nope")); // the property cannot be set
constexpr Status badObject = Status(fourCharCode("!obj"));
constexpr Status unsupportedOperation = Status(fourCharCode("unop"));
constexpr Status permissions = Status(fourCharCode("!hog"));
} // namespace status

// Which property of an object: selector, scope and element.
struct PropertyAddress {
    quint32 selector = 0;
    quint32 scope = scope::global;
    quint32 element = mainElement;

    friend auto operator<=>(const PropertyAddress&, const PropertyAddress&) = default;
};

// The addresses the sound-output layer uses, all on the main element.
namespace address {
constexpr PropertyAddress devices{selector::devices, scope::global, mainElement};
constexpr PropertyAddress defaultOutputDevice{selector::defaultOutputDevice, scope::global, mainElement};
constexpr PropertyAddress outputStreams{selector::streams, scope::output, mainElement};
constexpr PropertyAddress inputStreams{selector::streams, scope::input, mainElement};
constexpr PropertyAddress deviceUID{selector::deviceUID, scope::global, mainElement};
constexpr PropertyAddress name{selector::name, scope::global, mainElement};
constexpr PropertyAddress virtualMainVolume{selector::virtualMainVolume, scope::output, mainElement};
constexpr PropertyAddress volumeScalar{selector::volumeScalar, scope::output, mainElement};
constexpr PropertyAddress mute{selector::mute, scope::output, mainElement};
} // namespace address

// A property's value. Scalars are 4 bytes, a list of objects 4 bytes per object, and text counts as
// a reference of 8 bytes.
using PropertyData = std::variant<std::monostate, quint32, float, QString, std::vector<ObjectID>>;

constexpr quint32 textReferenceSize = 8;
quint32 dataSize(const PropertyData& data);

// A listener receives the number of changed addresses and the addresses.
using PropertyListener = std::function<void(quint32 count, const PropertyAddress* addresses)>;
// A listener that also receives, for each address, the value it changed to as the backend reported it
// with the change (an empty value where the notice carried none), so that it needs no read for it.
// `values` is null when the notice carried no values at all.
using PropertyValueListener =
    std::function<void(quint32 count, const PropertyAddress* addresses, const PropertyData* values)>;
// A block is the registered form of a listener: it is removed only by passing the very block that
// was added.
using ListenerBlock = std::shared_ptr<const PropertyValueListener>;

inline ListenerBlock makeListenerBlock(PropertyValueListener listener)
{
    return std::make_shared<const PropertyValueListener>(std::move(listener));
}

inline ListenerBlock makeListenerBlock(PropertyListener listener)
{
    return makeListenerBlock(
        PropertyValueListener([listener = std::move(listener)](quint32 count, const PropertyAddress* addresses,
                                  const PropertyData*) { listener(count, addresses); }));
}

} // namespace platform::audio
