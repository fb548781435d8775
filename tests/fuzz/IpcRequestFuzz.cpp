// What a peer may send to a program's socket: the framed bytes as the server reads them. Nothing
// crashes, and a request that decodes encodes to one that decodes the same.
#include "platform/ipc/Framing.h"
#include "platform/ipc/Messages.h"

#include <cstdint>
#include <cstdlib>

namespace {

using namespace platform::ipc;

template <typename M>
void roundTrip(const vesk::json::Value& message)
{
    const auto first = decodeRequest<M>(message);
    if (!first)
        return;
    const auto again = vesk::json::parse(vesk::encode(*first));
    if (!again || decodeRequest<M>(*again) != first)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FrameReader reader;
    if (reader.feed(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)))
        != FrameReader::State::complete)
        return 0;
    const auto message = vesk::json::parse(reader.body());
    if (!message)
        return 0;
    roundTrip<OpenRequest>(*message);
    roundTrip<ReopenRequest>(*message);
    roundTrip<IntentRequest>(*message);
    roundTrip<ReloadRequest>(*message);
    // Replies travel the other way with the same framing.
    if (const auto reply = vesk::decode<Reply>(reader.body());
        reply && vesk::decode<Reply>(vesk::encode(*reply)) != reply)
        std::abort();
    return 0;
}
