// Arbitrary bytes through the PNG decoder.

#include "ImageDecoderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return Fuzz::DecodeWithSmallCaps(&Zenvar::Imaging::ImageCodec::DecodePng, data, size);
}
