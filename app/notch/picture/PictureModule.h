#pragma once

// The backdrop picture's image pipeline lives in a module of its own, loaded on the first picture
// store, so that the image library and the many libraries it brings stay out of every start-up.
// Both sides are built together from this header; nothing else calls the module.

namespace vesk::picture {

enum class Outcome : int {
    stored,     // `output` holds the blurred JPEG
    unreadable, // the source does not decode, or the pipeline failed on it
    tooLarge,   // the header names more than `maxPixels`
    failed,     // the library did not start
};

struct Request {
    const char* source;
    const char* output; // written whole, or removed
    int maxWidth;
    double maxPixels;
    int quality;
    double (*sigma)(int width);
    double minAmplitude;
};

using StoreFunction = Outcome (*)(const Request*);
inline constexpr const char* storeSymbol = "tallowmere_picture_store";
inline constexpr const char* moduleName = "libtallowmere-picture.so";

} // namespace vesk::picture

extern "C" vesk::picture::Outcome tallowmere_picture_store(const vesk::picture::Request* request);
