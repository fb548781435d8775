// The Info record every test binary runs with.
#include "platform/bundle/Bundle.h"

const char* platform::bundle::compiledInfoJson()
{
    return R"({"identifier": "gr.marovin.vesk.tests", "name": "Tallowmere Tests", "shortVersion": "1.0.0",
               "build": "1", "VeskAppGroup": "TESTGROUP.gr.marovin.vesk"})";
}
