// Arbitrary bytes through the JPEG decoder.

#include "ImageDecoderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return Fuzz::DecodeWithSmallCaps(&Zenvar::Imaging::ImageCodec::DecodeJpeg, data, size);
}
